/*
 * Builds each icon as two paths in a 24 x 24 box, one to stroke and one to fill, and paints them
 * in one colour. Shapes are written through pens that append to those paths, mixed with direct
 * calls on the same paths. Painting builds the paths anew on each call, maps the design box onto
 * the target box, then draws the fill first and the stroke over it.
 */
#include "app/components/glyphs/glyph.h"

#include "app/components/glyphs/endpoint_arc.h"

#include <QPainter>

namespace kelmora {

using ui::ArcDirection;
using ui::ArcSize;
using ui::arcToPoint;

namespace {

// A path written as the design describes it: absolute points, steps "by" the current point.
class GlyphPen {
public:
    // Keeps a reference, so the path must outlive the pen.
    explicit GlyphPen(QPainterPath& path)
        : path_(path)
    {
    }

    GlyphPen& from(double x, double y)
    {
        path_.moveTo(x, y);
        return *this;
    }
    GlyphPen& to(double x, double y)
    {
        path_.lineTo(x, y);
        return *this;
    }
    GlyphPen& by(double dx, double dy)
    {
        path_.lineTo(path_.currentPosition() + QPointF(dx, dy));
        return *this;
    }
    GlyphPen& arc(double x, double y, double radius, ArcDirection direction = ArcDirection::clockwise,
                  ArcSize size = ArcSize::small)
    {
        arcToPoint(path_, QPointF(x, y), radius, direction, size);
        return *this;
    }
    GlyphPen& cubic(double c1x, double c1y, double c2x, double c2y, double x, double y)
    {
        path_.cubicTo(c1x, c1y, c2x, c2y, x, y);
        return *this;
    }
    GlyphPen& cubicBy(double c1x, double c1y, double c2x, double c2y, double x, double y)
    {
        // Read once, before the curve is added: all three points are offsets from the curve's
        // start, not from one another.
        const QPointF at = path_.currentPosition();
        path_.cubicTo(at + QPointF(c1x, c1y), at + QPointF(c2x, c2y), at + QPointF(x, y));
        return *this;
    }
    // Returns nothing, so it ends a chain; the next shape begins with from().
    void close() { path_.closeSubpath(); }

private:
    QPainterPath& path_;
};

void circle(QPainterPath& path, double x, double y, double radius)
{
    path.addEllipse(QPointF(x, y), radius, radius);
}

void line(QPainterPath& path, double x1, double y1, double x2, double y2)
{
    path.moveTo(x1, y1);
    path.lineTo(x2, y2);
}

} // namespace

GlyphPaths glyphPaths(Glyph glyph)
{
    GlyphPaths paths;
    QPainterPath& s = paths.stroked;
    QPainterPath& f = paths.filled;
    GlyphPen stroke(s);
    GlyphPen fill(f);
    switch (glyph) {
    case Glyph::pencil:
        stroke.from(4, 20)
            .by(1.1, -4.3)
            .to(15.7, 5.1)
            .arc(18.5, 5.1, 2)
            .by(0.4, 0.4)
            .arc(18.9, 8.3, 2)
            .to(8.3, 18.9)
            .close();
        // Runs from one long edge of the shaft to the other: 13.6 + 7.2 = 5.1 + 15.7 = 20.8, and
        // 16.8 + 10.4 = 18.9 + 8.3 = 27.2.
        stroke.from(13.6, 7.2).by(3.2, 3.2);
        break;
    case Glyph::target:
        circle(s, 12, 12, 8);
        circle(f, 12, 12, 3.2);
        break;
    case Glyph::stop:
        f.addRoundedRect(QRectF(6, 6, 12, 12), 2.5, 2.5);
        break;
    case Glyph::mic:
        s.addRoundedRect(QRectF(9, 3, 6, 11), 3, 3);
        // The chord of 13 is twice the radius, so this is a half circle about (12, 11).
        // Anticlockwise from the left end it passes below, reaching y = 17.5, where the stem
        // starts.
        stroke.from(5.5, 11).arc(18.5, 11, 6.5, ArcDirection::anticlockwise);
        line(s, 12, 17.5, 12, 21);
        line(s, 8.5, 21, 15.5, 21);
        break;
    case Glyph::check:
        stroke.from(5, 12.5).by(4.5, 4.5).to(19, 7.5);
        break;
    case Glyph::globe:
        circle(s, 12, 12, 9);
        line(s, 3, 12, 21, 12);
        // Four curves form a closed lens around x = 12, reaching 3.7 to each side and touching the
        // circle at top and bottom.
        stroke.from(12, 3)
            .cubic(14.4, 5.5, 15.7, 8.5, 15.7, 12)
            .cubic(15.7, 15.5, 14.4, 18.5, 12, 21)
            .cubic(9.6, 18.5, 8.3, 15.5, 8.3, 12)
            .cubic(8.3, 8.5, 9.6, 5.5, 12, 3)
            .close();
        break;
    case Glyph::practice:
        fill.from(12, 3.2).by(7.2, 8.8).by(-7.2, 8.8).to(4.8, 12).close();
        break;
    case Glyph::bubble:
        // The corner arcs move 3.5 both ways with radius 3.5, so each is a quarter circle. The
        // tail leaves the bottom edge at x = 11.5 and returns to it at x = 7.
        stroke.from(7, 4.5)
            .to(17, 4.5)
            .arc(20.5, 8, 3.5)
            .to(20.5, 12)
            .arc(17, 15.5, 3.5)
            .to(11.5, 15.5)
            .to(7, 19.5)
            .to(7, 15.5)
            .arc(3.5, 12, 3.5)
            .to(3.5, 8)
            .arc(7, 4.5, 3.5)
            .close();
        line(s, 8, 8.5, 16, 8.5);
        line(s, 8, 11.5, 13, 11.5);
        break;
    case Glyph::chevronUp:
        stroke.from(6, 15).by(6, -6).by(6, 6);
        break;
    case Glyph::clock:
        circle(s, 12, 12, 8.5);
        stroke.from(12, 7.5).to(12, 12).by(3, 2);
        break;
    case Glyph::moon:
        // Two arcs between the same points enclose the crescent. The chord is about 14.85, so the
        // inner radius of 6.5 is too small and grows to about 7.42, which makes that arc a half
        // circle.
        stroke.from(20, 14.5)
            .arc(9.5, 4, 8, ArcDirection::clockwise, ArcSize::large)
            .arc(20, 14.5, 6.5, ArcDirection::anticlockwise)
            .close();
        break;
    case Glyph::info:
        circle(s, 12, 12, 8.5);
        line(s, 12, 11, 12, 16);
        // A line of almost no length: the round caps turn it into a dot as wide as the pen.
        line(s, 12, 8, 12.01, 8);
        break;
    case Glyph::forkedArrow:
        stroke.from(12, 21).to(12, 13).to(4, 5);
        stroke.from(12, 13).to(20, 5);
        stroke.from(4, 10).to(4, 5).to(9, 5);
        stroke.from(15, 5).to(20, 5).to(20, 10);
        break;
    case Glyph::play:
        // The outline runs down the left side and back over the tip, anticlockwise on screen, so
        // the corner arcs turn the same way to round outwards.
        fill.from(8, 5.6)
            .to(8, 18.4)
            .arc(9.53, 19.25, 1, ArcDirection::anticlockwise)
            .to(19.63, 12.85)
            .arc(19.63, 11.15, 1, ArcDirection::anticlockwise)
            .to(9.53, 4.75)
            .arc(8, 5.6, 1, ArcDirection::anticlockwise)
            .close();
        break;
    case Glyph::translate:
        stroke.from(3.5, 6).by(9, 0);
        stroke.from(8, 3.5).to(8, 6);
        stroke.from(5.5, 6).cubicBy(0.9, 3.4, 3.1, 5.9, 6, 7.3);
        stroke.from(10.5, 6).cubicBy(-0.9, 3.3, -3, 5.9, -6.5, 7.3);
        stroke.from(12.5, 20.5).by(3.75, -9).by(3.75, 9);
        // The bar's ends, x = 13.8 and 18.7, lie on the two legs at that height.
        stroke.from(13.8, 17.4).by(4.9, 0);
        break;
    case Glyph::refresh:
        // A ring open at the right, its head a corner at the upper right.
        stroke.from(20, 9).to(17.66, 6.34).arc(19.73, 14.07, 8, ArcDirection::anticlockwise, ArcSize::large);
        // The corner sits at (20, 9), where the ring's stroke begins.
        stroke.from(20, 4).to(20, 9).to(15, 9);
        break;
    }
    return paths;
}

void paintGlyph(QPainter& painter, const QRectF& box, Glyph glyph, const QColor& color, double strokeWidth)
{
    const GlyphPaths paths = glyphPaths(glyph);
    // The restore at the end gives the caller back its transform, pen, brush and render hints.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Moved before scaling, so the box's position is not scaled. In a box of side 48 at (10, 10)
    // the design point (12, 12) lands on (34, 34), and a stroke width of 2 comes out as 4.
    painter.translate(box.topLeft());
    painter.scale(box.width() / 24, box.height() / 24);
    if (!paths.filled.isEmpty()) {
        // Without this the fill would be outlined with whatever pen the painter came with.
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawPath(paths.filled);
    }
    if (!paths.stroked.isEmpty()) {
        QPen pen(color, strokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(pen);
        // Clears the brush set for the fill, which would otherwise fill the stroked outlines too,
        // such as the ring of the target.
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(paths.stroked);
    }
    painter.restore();
}

} // namespace kelmora
