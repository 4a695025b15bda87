#pragma once

#include <QColor>
#include <QPainterPath>
#include <QRectF>

class QPainter;

namespace kelmora {

// The app's own line icons on a 24 x 24 design box, in index order.
enum class Glyph {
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

inline constexpr int glyphCount = 16;

// A glyph's shapes in design-box units: what is stroked and what is filled.
struct GlyphPaths {
    QPainterPath stroked;
    QPainterPath filled;
};

GlyphPaths glyphPaths(Glyph glyph);

// Paints the glyph into the box (scaled by box size / 24, strokes with it; round caps and
// joins), in one colour.
void paintGlyph(QPainter& painter, const QRectF& box, Glyph glyph, const QColor& color, double strokeWidth);

} // namespace kelmora
