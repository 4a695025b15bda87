/*
 * Draws the small marks of the check pages as vector paths laid out in a 24-unit box and scaled by
 * one factor, side / 24. The free functions map a glyph to its side, colour, key and strokes, and
 * the widget keeps nothing but the glyph itself. Each paint asks for the strokes again at the
 * glyph's own side, so a changed glyph needs no cached shape dropped. Size and key, however, are
 * pushed into the widget when the glyph is set, and must be pushed again with it.
 */
#include "app/components/check_panels/check_glyph.h"

#include "app/components/foundation/design_tokens.h"
#include "app/components/foundation/visual_element.h"
#include "app/components/glyphs/endpoint_arc.h"

#include <QPainter>

#include <cmath>

namespace kelmora {
namespace {

// Runs clockwise from the left end of the top corner. Each arc starts where the path stands, so
// the order of arcs and lines matters, and closeSubpath draws the last side from (2.91, 17.25)
// back to (10.27, 4.5).
QPainterPath roundedTriangle(double u)
{
    const auto at = [u](double x, double y) { return QPointF(x * u, y * u); };
    QPainterPath path(at(10.27, 4.5));
    ui::arcToPoint(path, at(13.73, 4.5), 2 * u);
    path.lineTo(at(21.09, 17.25));
    ui::arcToPoint(path, at(19.36, 20.25), 2 * u);
    path.lineTo(at(4.64, 20.25));
    ui::arcToPoint(path, at(2.91, 17.25), 2 * u);
    path.closeSubpath();
    return path;
}

QPainterPath checkStroke(double u)
{
    QPainterPath path(QPointF(5 * u, 12.5 * u));
    path.lineTo(9.5 * u, 17 * u);
    path.lineTo(19 * u, 7.5 * u);
    return path;
}

// Three curves joined end to end around y = 13, where a smaller y is higher. The first crests at
// 13 - 0.75 * 3.5 = 10.375, the second dips to 15.625, and the third ends the wave part way up at
// 11.5.
QPainterPath lowWave(double u)
{
    const auto at = [u](double x, double y) { return QPointF(x * u, y * u); };
    QPainterPath path(at(3, 13));
    path.cubicTo(at(5.2, 9.5), at(7.3, 9.5), at(9.5, 13));
    path.cubicTo(at(11.7, 16.5), at(13.8, 16.5), at(16, 13));
    path.cubicTo(at(18, 10), at(19.7, 10), at(21, 11.5));
    return path;
}

} // namespace

double checkGlyphSide(CheckGlyph glyph)
{
    return glyph == CheckGlyph::warningTriangle || glyph == CheckGlyph::successCheck ? 26 : 14;
}

QColor checkGlyphColor(CheckGlyph glyph)
{
    return DesignTokens::color(glyph == CheckGlyph::successCheck || glyph == CheckGlyph::micStatusOk
                                   ? Palette::trainingGreen
                                   : Palette::warmAccent);
}

QString checkGlyphKey(CheckGlyph glyph)
{
    switch (glyph) {
    case CheckGlyph::warningTriangle:
        return QStringLiteral("warning-triangle");
    case CheckGlyph::successCheck:
        return QStringLiteral("success-check");
    case CheckGlyph::micStatusOk:
        return QStringLiteral("mic-status-glyph-ok");
    case CheckGlyph::micStatusLow:
        return QStringLiteral("mic-status-glyph-low");
    case CheckGlyph::micStatusNone:
        return QStringLiteral("mic-status-glyph-none");
    }
    // Reached only by a value outside the enum; the switch has no default, so a compiler that
    // checks enum switches can point out an enumerator without a case.
    return {};
}

QList<CheckGlyphStroke> checkGlyphStrokes(CheckGlyph glyph, double side)
{
    // A side of 26 gives u of about 1.08, a side of 14 about 0.58.
    const double u = side / 24;
    switch (glyph) {
    case CheckGlyph::warningTriangle: {
        QPainterPath mark(QPointF(12 * u, 10 * u));
        // The round caps of the pen add u at both ends, so the painted bar reaches from 9 to 15
        // units.
        mark.lineTo(12 * u, 14 * u);
        QPainterPath dot;
        dot.addEllipse(QPointF(12 * u, 17.225 * u), 0.5 * u, 0.5 * u);
        // The outline keeps 2 px at any size; the mark scales.
        return {{roundedTriangle(u), 2}, {mark, 2 * u}, {dot, 0, true}};
    }
    case CheckGlyph::successCheck:
        // The same path as the "ok" status mark, but with a width that ignores the side; the
        // status mark's 2.6 * u comes to about 1.5 px at side 14.
        return {{checkStroke(u), 2.6}};
    case CheckGlyph::micStatusOk:
        return {{checkStroke(u), 2.6 * u}};
    case CheckGlyph::micStatusLow:
        return {{lowWave(u), 2 * u}};
    case CheckGlyph::micStatusNone:
        return {{roundedTriangle(u), 2 * u}};
    }
    return {};
}

CheckGlyphView::CheckGlyphView(CheckGlyph glyph, QWidget* parent)
    : QWidget(parent)
    , glyph_(glyph)
{
    ui::hideFromAccessibility(this);
    ui::setKey(this, checkGlyphKey(glyph));
    const int side = int(checkGlyphSide(glyph));
    setFixedSize(side, side);
}

void CheckGlyphView::apply(CheckGlyph glyph)
{
    if (glyph == glyph_)
        return;
    glyph_ = glyph;
    delete ui::keyTagOf(this);
    ui::setKey(this, checkGlyphKey(glyph));
    const int side = int(checkGlyphSide(glyph));
    setFixedSize(side, side);
    // Two glyphs of the same side, such as micStatusOk and micStatusLow, cause no resize, so the
    // repaint has to be asked for here.
    update();
}

QSize CheckGlyphView::sizeHint() const
{
    const int side = int(checkGlyphSide(glyph_));
    return {side, side};
}

void CheckGlyphView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = checkGlyphColor(glyph_);
    for (const CheckGlyphStroke& stroke : checkGlyphStrokes(glyph_, checkGlyphSide(glyph_))) {
        // The dot has width 0, which QPen takes as a cosmetic one-pixel line, so it must be filled
        // and never reach strokePath.
        if (stroke.filled) {
            painter.fillPath(stroke.path, color);
            continue;
        }
        painter.strokePath(stroke.path, QPen(color, stroke.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    }
}

} // namespace kelmora
