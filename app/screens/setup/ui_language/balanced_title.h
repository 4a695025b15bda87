#pragma once

#include "app/components/foundation/text_style.h"

#include <QFont>
#include <QString>

namespace kelmora {

struct BalancedTitleRequest {
    QString text{};
    // Already in its face.
    ui::TextStyle style{};
    // The full width is this many widths of "0".
    int widthInCharacters = 16;
    QFont baseFont{};
};

// The narrowest width (searched down to a third of the full width, plus one) at which the title
// keeps the line count it has at the full width, so its lines come out nearly equal.
double balancedTitleWidth(const BalancedTitleRequest& request);

} // namespace kelmora
