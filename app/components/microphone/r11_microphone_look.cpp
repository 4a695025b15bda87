/*
 * Maps one set of microphone inputs to the colours, padding and behaviour flags the control shows.
 * Enabled, interactive and highlight are derived in that order, each narrowing the one before, and
 * the switch then fills in what depends on the state alone or on whether an action exists. No
 * state is kept here between calls, so the control calls it again on every refresh.
 */
#include "app/components/microphone/r11_microphone_look.h"

#include "app/components/foundation/r12_tokens.h"

namespace kelmora {

R11MicrophoneLook r11MicrophoneLook(const R11MicrophoneLookInputs& inputs)
{
    using State = R11MicrophoneState;
    R11MicrophoneLook look;
    look.enabled = inputs.state == State::ready || inputs.state == State::recording;
    // While recording the control still accepts presses through enabled, but shows neither the
    // hand cursor nor the highlight.
    look.interactive = look.enabled && inputs.hasAction && inputs.state == State::ready;
    look.highlight = look.interactive && (inputs.forcedHover || inputs.hovered);
    const bool wide = inputs.placement == R11MicrophonePlacement::wizard && look.enabled;
    look.padding = QMargins(4, 4, wide ? 24 : 22, 4);
    // There is no default branch: a new state without its own case would keep the struct's gold
    // surface and ready disc.
    switch (inputs.state) {
    case State::ready:
        look.surface = MicrophoneSurface::gold;
        look.labelColor = R12Tokens::color(inputs.hasAction ? R12Palette::ink : R12Palette::paper);
        look.leading = MicrophoneLeading::readyDisc;
        break;
    case State::recording:
        look.surface = MicrophoneSurface::recording;
        look.labelColor = QColor(Qt::white);
        look.labelShadow = true;
        look.leading = MicrophoneLeading::recordingSpace;
        break;
    case State::processing:
        look.surface = MicrophoneSurface::quiet;
        look.bordered = true;
        look.labelColor = R12Tokens::color(R12Palette::mutedInk);
        look.leading = MicrophoneLeading::processingBars;
        break;
    case State::limited:
        look.surface = MicrophoneSurface::quiet;
        look.bordered = true;
        look.labelColor = R12Tokens::color(R12Palette::softInk);
        look.leading = MicrophoneLeading::limitedDisc;
        break;
    case State::disabled:
        look.surface = MicrophoneSurface::disabledGrey;
        look.labelColor = R12Tokens::color(R12Palette::paper);
        look.leading = MicrophoneLeading::disabledDisc;
        break;
    }
    return look;
}

} // namespace kelmora
