#pragma once

#include "app/components/foundation/text_style.h"

#include <QFont>
#include <QString>

namespace kelmora {

struct NeedsSetupWidthRequest {
    // As shown (Korean texts already joined for keep-all breaking).
    QString text{};
    // In its face.
    ui::TextStyle style{};
    double textScale = 1;
    QFont baseFont{};
};

// The width of the "Needs setup" tag: 93.2 + 4k for the smallest k at which the text takes at
// most two lines of width - 16, never more than 401.2.
double needsSetupTagWidth(const NeedsSetupWidthRequest& request);

inline constexpr double needsSetupBaseWidth = 93.2;
inline constexpr double needsSetupPadding = 8;

} // namespace kelmora
