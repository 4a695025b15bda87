/*
 * Turns the microphone's state, placement, hover flags and the presence of an action into one
 * plain look value. The flags and padding come first, since each flag builds on the one before;
 * the switch then picks surface, label colour and leading part for the state. No state is kept
 * here between calls, so a caller asks again after each change of input.
 */
#include "app/components/microphone/microphone_look.h"

#include "app/components/foundation/design_tokens.h"

namespace kelmora {

MicrophoneLook microphoneLook(const MicrophoneLookInputs& inputs)
{
    using State = MicrophoneState;
    MicrophoneLook look;
    look.enabled = inputs.state == State::ready || inputs.state == State::recording;
    // Recording is enabled but not interactive, so it takes no highlight even with forcedHover
    // set.
    look.interactive = look.enabled && inputs.hasAction && inputs.state == State::ready;
    look.highlight = look.interactive && (inputs.forcedHover || inputs.hovered);
    // Only the enabled states widen in the wizard: ready or recording there gets 24 on the right,
    // while processing keeps the composer's 22.
    const bool wide = inputs.placement == MicrophonePlacement::wizard && look.enabled;
    look.padding = QMargins(4, 4, wide ? 24 : 22, 4);
    switch (inputs.state) {
    case State::ready:
        look.surface = MicrophoneSurface::gold;
        look.labelColor = DesignTokens::color(inputs.hasAction ? Palette::ink : Palette::paper);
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
        look.labelColor = DesignTokens::color(Palette::mutedInk);
        look.leading = MicrophoneLeading::processingBars;
        break;
    case State::limited:
        look.surface = MicrophoneSurface::quiet;
        look.bordered = true;
        look.labelColor = DesignTokens::color(Palette::softInk);
        look.leading = MicrophoneLeading::limitedDisc;
        break;
    case State::disabled:
        look.surface = MicrophoneSurface::disabledGrey;
        look.labelColor = DesignTokens::color(Palette::paper);
        look.leading = MicrophoneLeading::disabledDisc;
        break;
    }
    return look;
}

} // namespace kelmora
