/*
 * Chooses the colours of a pill and the glyph of a replay button from the arguments alone. Nothing
 * is remembered between calls, so a caller asks again when its hover, playing or appearance
 * changes.
 */
#include "app/components/pills/pill_button_look.h"

#include "app/components/foundation/design_tokens.h"

namespace kelmora {

PillButtonColors pillButtonColors(PillButtonAppearance appearance, bool hoverLook,
                                  const std::optional<QColor>& borderColor)
{
    PillButtonColors colors;
    switch (appearance) {
    // The one appearance that looks at hoverLook, and only for its border; state and
    // trainingFinish look the same hovered or not.
    case PillButtonAppearance::action:
        colors = {DesignTokens::color(Palette::paper),
                  DesignTokens::color(hoverLook ? Palette::outlineGrey : Palette::controlBorder),
                  DesignTokens::color(Palette::ink)};
        break;
    case PillButtonAppearance::state:
        colors = {DesignTokens::color(Palette::stateFill), DesignTokens::color(Palette::controlBorder),
                  DesignTokens::color(Palette::ink)};
        break;
    case PillButtonAppearance::trainingFinish:
        colors = {DesignTokens::color(Palette::errorTint), DesignTokens::color(Palette::errorBorder),
                  DesignTokens::color(Palette::warmAccent)};
        break;
    }
    // Comes after the switch, so it also replaces the hovered border of action.
    if (borderColor)
        colors.border = *borderColor;
    return colors;
}

Glyph replayGlyph(ReplayIcon icon, std::optional<Glyph> glyph, bool playing)
{
    const Glyph chosen = glyph.value_or(icon == ReplayIcon::translate ? Glyph::translate : Glyph::play);
    // The test is on the chosen glyph, not the icon: an explicit Glyph::play turns to stop too,
    // while translate stays translate during playing.
    return playing && chosen == Glyph::play ? Glyph::stop : chosen;
}

} // namespace kelmora
