#include "app/components/pills/pill_button_look.h"

#include "app/components/foundation/r12_tokens.h"

namespace kelmora {

PillButtonColors pillButtonColors(PillButtonAppearance appearance, bool hoverLook,
                                  const std::optional<QColor>& borderColor)
{
    PillButtonColors colors;
    switch (appearance) {
    case PillButtonAppearance::action:
        colors = {R12Tokens::color(R12Palette::paper),
                  R12Tokens::color(hoverLook ? R12Palette::outlineGrey : R12Palette::controlBorder),
                  R12Tokens::color(R12Palette::ink)};
        break;
    case PillButtonAppearance::state:
        colors = {R12Tokens::color(R12Palette::stateFill), R12Tokens::color(R12Palette::controlBorder),
                  R12Tokens::color(R12Palette::ink)};
        break;
    case PillButtonAppearance::trainingFinish:
        colors = {R12Tokens::color(R12Palette::errorTint), R12Tokens::color(R12Palette::errorBorder),
                  R12Tokens::color(R12Palette::warmAccent)};
        break;
    }
    if (borderColor)
        colors.border = *borderColor;
    return colors;
}

R11Glyph replayGlyph(ReplayIcon icon, std::optional<R11Glyph> glyph, bool playing)
{
    const R11Glyph chosen = glyph.value_or(icon == ReplayIcon::translate ? R11Glyph::translate : R11Glyph::play);
    return playing && chosen == R11Glyph::play ? R11Glyph::stop : chosen;
}

} // namespace kelmora
