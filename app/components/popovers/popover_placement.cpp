#include "app/components/popovers/popover_placement.h"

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

} // namespace kelmora
