/*
 * Derives the popover's measures from the window size alone, without state.
 */
#include "app/components/header_menus/ui_language_popover_layout.h"

#include <algorithm>

namespace kelmora {

UiLanguagePopoverLayout uiLanguagePopoverLayout(const QSizeF& window)
{
    // At 899 the narrow width is 859 clamped to 560; at 900 it becomes 600.
    const bool wide = window.width() >= 900;
    return {.wide = wide,
            .width = wide ? 600 : std::clamp(window.width() - 40, 280.0, 560.0),
            .maximumHeight = std::clamp(window.height() - (wide ? 150 : 132), 320.0, 4000.0),
            .columns = wide ? 3 : 2,
            .optionMinimumHeight = wide ? 40.0 : 44.0};
}

} // namespace kelmora
