/*
 * Declares the inputs and the result of the microphone's look as plain values, so that the choice
 * of look stays apart from the widget that applies it.
 */
#pragma once

#include <QColor>
#include <QMargins>

#include <optional>

namespace kelmora {

enum class R11MicrophoneState { ready, recording, processing, limited, disabled };
enum class R11MicrophonePlacement { composer, wizard };

enum class MicrophoneSurface { gold, recording, quiet, disabledGrey };
enum class MicrophoneLeading { readyDisc, recordingSpace, processingBars, limitedDisc, disabledDisc };

// How the microphone control looks and behaves in one state.
struct R11MicrophoneLook {
    // Says whether a press is accepted: true for ready and recording, even where no action is
    // given.
    bool enabled = false;
    bool interactive = false;
    bool highlight = false;
    MicrophoneSurface surface = MicrophoneSurface::gold;
    // A 1.5-unit control border (processing and limited).
    bool bordered = false;
    QColor labelColor{};
    bool labelShadow = false;
    MicrophoneLeading leading = MicrophoneLeading::readyDisc;
    // Left, top and bottom are 4; the right side is 24 for an enabled control in the wizard and 22
    // otherwise.
    QMargins padding{};
};

struct R11MicrophoneLookInputs {
    R11MicrophoneState state = R11MicrophoneState::ready;
    R11MicrophonePlacement placement = R11MicrophonePlacement::composer;
    // Decides between the ink and paper label colours in ready, and is needed for interactive.
    bool hasAction = false;
    bool forcedHover = false;
    bool hovered = false;
};

R11MicrophoneLook r11MicrophoneLook(const R11MicrophoneLookInputs& inputs);

} // namespace kelmora
