/*
 * Builds a new text style on each call, with its colour looked up in DesignTokens at that moment;
 * callers may adjust their own result without touching the others.
 */
#include "app/screens/setup/voice_selection/voice_page_styles.h"

#include "app/components/foundation/design_tokens.h"

namespace kelmora::VoicePageStyles {

ui::TextStyle caption()
{
    return {.fontSize = 12,
            .weight = QFont::Bold,
            .height = 1.4,
            .letterSpacing = 0.2,
            .color = DesignTokens::color(Palette::softInk)};
}

ui::TextStyle rowName()
{
    return {.fontSize = 15, .weight = QFont::Bold, .height = 1.4, .color = DesignTokens::color(Palette::ink)};
}

ui::TextStyle note()
{
    // No weight is named here, so the default of TextStyle applies, while rowName and link ask for
    // bold.
    return {.fontSize = 14, .height = 1.5, .color = DesignTokens::color(Palette::mutedInk)};
}

ui::TextStyle smallGrey()
{
    return {.fontSize = 12.5, .height = 1.4, .color = DesignTokens::color(Palette::softInk)};
}

ui::TextStyle link()
{
    return {.fontSize = 14,
            .weight = QFont::Bold,
            .height = 1.4,
            .underline = true,
            .color = DesignTokens::color(Palette::ink)};
}

} // namespace kelmora::VoicePageStyles
