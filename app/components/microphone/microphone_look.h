/*
 * Defines what goes into and comes out of the microphone's look: the inputs travel as one struct,
 * microphoneLook maps them, and the result says what to draw and how to react.
 */
#pragma once

#include <QColor>
#include <QMargins>

#include <optional>

namespace kelmora {

enum class MicrophoneState { ready, recording, processing, limited, disabled };
enum class MicrophonePlacement { composer, wizard };

enum class MicrophoneSurface { gold, recording, quiet, disabledGrey };
enum class MicrophoneLeading { readyDisc, recordingSpace, processingBars, limitedDisc, disabledDisc };

// How the microphone control looks and behaves in one state.
struct MicrophoneLook {
    bool enabled = false;
    // Set only for ready with an action, so it implies enabled; highlight in turn implies this
    // flag.
    bool interactive = false;
    bool highlight = false;
    MicrophoneSurface surface = MicrophoneSurface::gold;
    // A 1.5-unit control border (processing and limited).
    bool bordered = false;
    QColor labelColor{};
    bool labelShadow = false;
    MicrophoneLeading leading = MicrophoneLeading::readyDisc;
    QMargins padding{};
};

struct MicrophoneLookInputs {
    MicrophoneState state = MicrophoneState::ready;
    MicrophonePlacement placement = MicrophonePlacement::composer;
    // Without an action, ready stays enabled but is not interactive and takes the paper label
    // colour.
    bool hasAction = false;
    bool forcedHover = false;
    bool hovered = false;
};

MicrophoneLook microphoneLook(const MicrophoneLookInputs& inputs);

} // namespace kelmora
