#pragma once

#include <QPointF>
#include <QString>

#include <optional>

namespace kelmora {

// The welcome hero's sizes for the width it gets.
struct WelcomeLayout {
    double portraitSize = 0;
    double headlineSize = 0;
    double gapBelowFan = 0;
    double horizontalPadding = 0;
    // Wide: at least the minimum width; otherwise the full width.
    bool naturalWidthButton = false;
    bool operator==(const WelcomeLayout&) const = default;
};

WelcomeLayout welcomeLayoutFor(double width, double surfaceWidth);

inline constexpr double welcomeButtonMinimumWidth = 191.75;
inline constexpr double welcomeButtonHeight = 54.4;
inline constexpr double welcomeHeadlineWidthPerSize = 892.0 / 63.0;
// Portraits in the fan's longer row.
inline constexpr int welcomeFanRowLength = 7;

// Where the wide fan puts the portrait at 1-based position i of its 736 x 230 box.
QPointF welcomeFanPosition(int position);

// The headline's plain lead, the emphasised stretch between the first "<em>" and the first
// "</em>" after it, the rest, and the label without markers. A text without such a pair is shown
// whole and plain, without its stray markers.
struct WelcomeHeadlineParts {
    QString leading{};
    std::optional<QString> emphasised{};
    QString trailing{};
    QString label{};
    bool operator==(const WelcomeHeadlineParts&) const = default;
};

WelcomeHeadlineParts welcomeHeadlineParts(const QString& headline);

} // namespace kelmora
