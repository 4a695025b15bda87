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

} // namespace kelmora
