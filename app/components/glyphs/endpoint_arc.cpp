/*
 * Turns an arc given by its end points, radius, direction and size into a centre and angles, then
 * draws it with QPainterPath::arcTo. Drawing and arcCenter share one conversion, so they agree on
 * the centre. The conversion divides by the chord, so the two points must differ; arcToPoint
 * returns early when they are equal.
 */
#include "app/components/glyphs/endpoint_arc.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kelmora::ui {

namespace {

struct ArcGeometry {
    QPointF center;
    double radius = 0;
    double startAngle = 0; // radians, y downwards
    double sweep = 0;
};

// The endpoint-to-centre conversion of circular arcs.
ArcGeometry geometryOf(const QPointF& start, const QPointF& end, double radius, ArcDirection direction, ArcSize size)
{
    const bool clockwise = direction == ArcDirection::clockwise;
    const bool large = size == ArcSize::large;
    const QPointF half = (start - end) / 2;
    const double halfChordSquared = half.x() * half.x() + half.y() * half.y();
    double r = std::abs(radius);
    if (halfChordSquared > r * r)
        r = std::sqrt(halfChordSquared);
    // Clamped: at a chord of exactly 2r rounding could make this slightly negative.
    const double coefficient = std::sqrt(std::max(0.0, (r * r - halfChordSquared) / halfChordSquared));
    // Picks one of the two possible centres. From (0, 0) to (2, 0) with radius √2, clockwise and
    // small, the sign is 1 and the centre (1, 1), below the chord: a quarter turn. Large gives (1,
    // -1) and three quarters.
    const double sign = large == clockwise ? -1 : 1;
    const QPointF centerOffset(sign * coefficient * half.y(), -sign * coefficient * half.x());
    const QPointF center = centerOffset + (start + end) / 2;
    const double startAngle = std::atan2(start.y() - center.y(), start.x() - center.x());
    const double endAngle = std::atan2(end.y() - center.y(), end.x() - center.x());
    double sweep = endAngle - startAngle;
    // Each angle lies within ±π, so their difference can have the wrong sign for the direction;
    // one full turn corrects it.
    if (clockwise && sweep < 0)
        sweep += 2 * std::numbers::pi;
    if (!clockwise && sweep > 0)
        sweep -= 2 * std::numbers::pi;
    return {center, r, startAngle, sweep};
}

double degrees(double radians)
{
    return radians * 180 / std::numbers::pi;
}

} // namespace

QPointF arcCenter(const QPointF& start, const QPointF& end, double radius, ArcDirection direction, ArcSize size)
{
    return geometryOf(start, end, radius, direction, size).center;
}

void arcToPoint(QPainterPath& path, const QPointF& end, double radius, ArcDirection direction, ArcSize size)
{
    const QPointF start = path.currentPosition();
    if (start == end)
        return;
    if (radius == 0) {
        path.lineTo(end);
        return;
    }
    const ArcGeometry arc = geometryOf(start, end, radius, direction, size);
    const QRectF box(arc.center.x() - arc.radius, arc.center.y() - arc.radius, 2 * arc.radius, 2 * arc.radius);
    // Qt counts angles anticlockwise on screen.
    path.arcTo(box, -degrees(arc.startAngle), -degrees(arc.sweep));
}

} // namespace kelmora::ui
