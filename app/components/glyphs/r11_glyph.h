#pragma once

#include <QColor>
#include <QPainterPath>
#include <QRectF>

class QPainter;

namespace kelmora {

// The app's own line icons on a 24 x 24 design box, in index order.
enum class R11Glyph {
    pencil,
    target,
    stop,
    mic,
    check,
    globe,
    practice,
    bubble,
    chevronUp,
    clock,
    moon,
    info,
    forkedArrow,
    play,
    translate,
    refresh
};

inline constexpr int r11GlyphCount = 16;

// A glyph's shapes in design-box units: what is stroked and what is filled.
struct R11GlyphPaths {
    QPainterPath stroked;
    QPainterPath filled;
};

R11GlyphPaths r11GlyphPaths(R11Glyph glyph);

// Paints the glyph into the box (scaled by box size / 24, strokes with it; round caps and
// joins), in one colour.
void paintR11Glyph(QPainter& painter, const QRectF& box, R11Glyph glyph, const QColor& color, double strokeWidth);

} // namespace kelmora
