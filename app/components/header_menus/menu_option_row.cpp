/*
 * Draws only the background of a menu row: enter and leave events record the hover and request a
 * repaint, and painting combines it with the selection fixed at construction.
 */
#include "app/components/header_menus/menu_option_row.h"

#include "app/components/foundation/design_tokens.h"
#include "base/detached_task.h"

#include <QPainter>

namespace kelmora {

MenuOptionRow::MenuOptionRow(bool selected, double radius, QString paintContext, QWidget* parent)
    : QAbstractButton(parent)
    , selected_(selected)
    , radius_(radius)
    , paintContext_(std::move(paintContext))
{
}

void MenuOptionRow::enterEvent(QEnterEvent*)
{
    hovered_ = true;
    update();
}

void MenuOptionRow::leaveEvent(QEvent*)
{
    hovered_ = false;
    update();
}

void MenuOptionRow::paintEvent(QPaintEvent*)
{
    runGuarded(paintContext_, [&] {
        if (!selected_ && !hovered_)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // Selection wins over hover, so a selected row keeps the state fill under the pointer.
        painter.setBrush(DesignTokens::color(selected_ ? Palette::stateFill : Palette::hoverTint));
        painter.drawRoundedRect(QRectF(rect()), radius_, radius_);
    });
}

} // namespace kelmora
