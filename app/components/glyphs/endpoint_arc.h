#pragma once

#include <QPainterPath>
#include <QPointF>

namespace kelmora::ui {

enum class ArcDirection { clockwise, anticlockwise };
enum class ArcSize { small, large };

// Adds a circular arc from the path's current point to `end` (clockwise as seen on screen,
// y downwards). A radius too small for the chord grows to half the chord; a chord of exactly
// twice the radius is a half circle. A zero radius adds a line; a zero chord adds nothing.
void arcToPoint(QPainterPath& path, const QPointF& end, double radius, ArcDirection direction = ArcDirection::clockwise,
                ArcSize size = ArcSize::small);

// The circle's centre the arc above runs around.
QPointF arcCenter(const QPointF& start, const QPointF& end, double radius, ArcDirection direction, ArcSize size);

} // namespace kelmora::ui
