/*
 * Draws a chevron or a check as an open path in 24-unit coordinates, scaled to the box it is
 * given. The widget stores its props, keeps its fixed size in step with them, and turns the
 * painter before handing over to the free function.
 */
#include "app/components/header_menus/menu_stroke_icon.h"

#include "app/components/foundation/visual_element.h"
#include "base/detached_task.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace kelmora {

void paintMenuStrokeGlyph(QPainter& painter, const QRectF& box, MenuStrokeGlyph glyph, const QColor& color,
                          double strokeWidth)
{
    QPainterPath path;
    if (glyph == MenuStrokeGlyph::chevronDown) {
        path.moveTo(6, 9);
        path.lineTo(12, 15);
        path.lineTo(18, 9);
    } else {
        path.moveTo(5, 12.5);
        path.lineTo(9.5, 17);
        path.lineTo(19, 7.5);
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(box.topLeft());
    // The pen is scaled along with the path: a stroke of 2 in a box of 12 comes out 1 wide.
    painter.scale(box.width() / 24, box.height() / 24);
    painter.setPen(QPen(color, strokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.restore();
}

MenuStrokeIcon::MenuStrokeIcon(const Props& props, QWidget* parent)
    : QWidget(parent)
{
    ui::hideFromAccessibility(this);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    apply(props);
}

void MenuStrokeIcon::apply(const Props& props)
{
    // Construction with the default props finds no difference in size; the attribute, unset until
    // the first resize, still forces the sizing.
    const bool resized = props.size != props_.size || !testAttribute(Qt::WA_Resized);
    const bool repaint = !(props == props_);
    props_ = props;
    if (resized) {
        const int side = int(std::ceil(props.size));
        setFixedSize(side, side);
    }
    if (repaint)
        update();
}

void MenuStrokeIcon::paintEvent(QPaintEvent*)
{
    runGuarded(QStringLiteral("menu_stroke_icon.paint"), [&] {
        QPainter painter(this);
        const QRectF box(0, 0, props_.size, props_.size);
        // Moving the origin to the centre and back makes the glyph turn in place.
        painter.translate(box.center());
        painter.rotate(props_.turns * 360);
        painter.translate(-box.center());
        paintMenuStrokeGlyph(painter, box, props_.glyph, props_.color, props_.strokeWidth);
    });
}

} // namespace kelmora
