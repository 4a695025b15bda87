#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace kelmora {

enum class AnchoredPopoverPlacement { above, below };
enum class AnchoredPopoverAlignment { start, center, end };

// Where the popover's top-left corner goes: its follower point (by the table of alignment and
// placement) on the anchor's target point, moved by the offset (positive y moves down).
QPointF popoverOrigin(const QRectF& anchor, const QSizeF& popover, AnchoredPopoverAlignment alignment,
                      AnchoredPopoverPlacement placement, const QPointF& offset);

// The origin moved as little as needed to keep the popover `margin` inside the bounds (the
// window), so an origin that fits keeps its alignment; a popover larger than the bounds keeps its
// top-left corner at the margin.
QPointF popoverOriginInside(const QPointF& origin, const QSizeF& popover, const QRectF& bounds, double margin);

// The popovers' distance from the window's edges when they have to be moved inside.
inline constexpr double popoverWindowMargin = 8;

} // namespace kelmora
