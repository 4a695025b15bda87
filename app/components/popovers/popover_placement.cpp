/*
 * Works out a popover's top-left corner in two steps: popoverOrigin() sets it against the anchor,
 * popoverOriginInside() then shifts it into the bounds. Both expect their rectangles in the same
 * coordinates.
 */
#include "app/components/popovers/popover_placement.h"

#include <algorithm>

namespace kelmora {

QPointF popoverOrigin(const QRectF& anchor, const QSizeF& popover, AnchoredPopoverAlignment alignment,
                      AnchoredPopoverPlacement placement, const QPointF& offset)
{
    double x = 0;
    switch (alignment) {
    case AnchoredPopoverAlignment::start:
        x = anchor.left();
        break;
    case AnchoredPopoverAlignment::center:
        x = anchor.center().x() - popover.width() / 2;
        break;
    case AnchoredPopoverAlignment::end:
        x = anchor.right() - popover.width();
        break;
    }
    const double y = placement == AnchoredPopoverPlacement::below ? anchor.bottom() : anchor.top() - popover.height();
    return QPointF(x, y) + offset;
}

QPointF popoverOriginInside(const QPointF& origin, const QSizeF& popover, const QRectF& bounds, double margin)
{
    const auto inside = [margin](double position, double extent, double low, double high) {
        // With bounds 0 to 400, margin 8 and extent 120, position 300 becomes 272. With extent 500
        // the upper limit is -108, and the outer max gives 8; std::clamp needs limits that do not
        // cross.
        return std::max(low + margin, std::min(position, high - margin - extent));
    };
    return {inside(origin.x(), popover.width(), bounds.left(), bounds.right()),
            inside(origin.y(), popover.height(), bounds.top(), bounds.bottom())};
}

} // namespace kelmora
