/*
 * Shows one glyph as a fixed-size widget that stays out of accessibility and lets mouse events
 * through, and repaints only when its props change.
 */
#include "app/components/glyphs/glyph_icon.h"

#include "app/components/foundation/visual_element.h"
#include "base/detached_task.h"

#include <QPainter>

#include <cmath>

namespace kelmora {

GlyphIcon::GlyphIcon(const Props& props, QWidget* parent)
    : QWidget(parent)
    , props_(props)
{
    ui::hideFromAccessibility(this);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Rounded up so the glyph is not cut off: size 15.5 gives a widget of 16, while painting still
    // uses 15.5.
    const int side = int(std::ceil(props_.size));
    setFixedSize(side, side);
}

void GlyphIcon::apply(const Props& props)
{
    if (props == props_)
        return;
    // Compared before props_ is overwritten.
    const bool resized = props.size != props_.size;
    props_ = props;
    if (resized) {
        const int side = int(std::ceil(props_.size));
        setFixedSize(side, side);
    }
    update();
}

QSize GlyphIcon::sizeHint() const
{
    const int side = int(std::ceil(props_.size));
    return {side, side};
}

void GlyphIcon::paintEvent(QPaintEvent*)
{
    runGuarded(QStringLiteral("glyph_icon.paint"), [&] {
        QPainter painter(this);
        paintGlyph(painter, QRectF(0, 0, props_.size, props_.size), props_.glyph, props_.color, props_.strokeWidth);
    });
}

} // namespace kelmora
