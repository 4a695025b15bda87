#include "app/screens/setup/welcome/welcome_props.h"

#include "app/components/work_area/fluid_size.h"

#include <algorithm>
#include <cmath>

namespace kelmora {

namespace {
const QString openMarker = QStringLiteral("<em>");
const QString closeMarker = QStringLiteral("</em>");
} // namespace

WelcomeLayout welcomeLayoutFor(double width, double surfaceWidth)
{
    if (width >= 900)
        return {.portraitSize = 124,
                .headlineSize = FluidSize{35, 3.6, 57}.at(surfaceWidth),
                .gapBelowFan = 26,
                .horizontalPadding = 72,
                .naturalWidthButton = true};
    const bool medium = width >= 375;
    const double padding = medium ? 20 : 16;
    // The row of seven portraits (each 2 wider than the portrait) never runs past the padding: in a
    // phone's width the portraits shrink to fit.
    const double fitting = std::floor((width - 2 * padding) / welcomeFanRowLength) - 2;
    return {.portraitSize = std::max(0.0, std::min(medium ? 56.0 : 50.0, fitting)),
            .headlineSize = medium ? 30.0 : 28.0,
            .gapBelowFan = 22,
            .horizontalPadding = padding};
}

QPointF welcomeFanPosition(int position)
{
    if (position <= 7)
        return {102.0 * (position - 1), 0};
    return {102.0 * (position - 8) + 105, 106};
}

WelcomeHeadlineParts welcomeHeadlineParts(const QString& headline)
{
    QString label = headline;
    label.remove(openMarker).remove(closeMarker);
    const qsizetype open = headline.indexOf(openMarker);
    const qsizetype close = open < 0 ? -1 : headline.indexOf(closeMarker, open + openMarker.size());
    // Without an ordered pair there is no stretch to emphasise: the whole text, plain.
    if (open < 0 || close < 0)
        return {.leading = label, .label = label};
    return {.leading = headline.first(open),
            .emphasised = headline.mid(open + openMarker.size(), close - open - openMarker.size()),
            .trailing = headline.mid(close + closeMarker.size()),
            .label = label};
}

} // namespace kelmora
