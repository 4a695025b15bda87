#pragma once

#include <QSizeF>

namespace kelmora {

// The UI-language popover's layout for a window size.
struct UiLanguagePopoverLayout {
    bool wide = false;
    double width = 0;
    double maximumHeight = 0;
    int columns = 2;
    double optionMinimumHeight = 44;
    bool operator==(const UiLanguagePopoverLayout&) const = default;

    // Rows of `columns` entries for `entries` languages, the last one filled up with empty cells.
    int rowsFor(int entries) const { return (entries + columns - 1) / columns; }
};

// Wide from 900 on: 600 wide, 3 columns of at least 40, at most H - 150; otherwise W - 40 within
// 280…560, 2 columns of at least 44, at most H - 132; the maximum height within 320…4000.
UiLanguagePopoverLayout uiLanguagePopoverLayout(const QSizeF& window);

} // namespace kelmora
