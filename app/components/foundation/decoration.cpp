/*
 * Turns a decoration into painted pixels: filled paths for the body, sharp or blurred shapes for
 * the shadows. The body is split into building paths and filling them, so a caller can keep the
 * paths while the box size stays the same. A blurred shadow is drawn as an alpha mask with its
 * straight middle left out, blurred, stretched back and tinted. The two length functions at the
 * end tell callers how far shadows extend outside the box and how far in they still vary, so they
 * have to follow changes to the blur or its margin.
 */
#include "app/components/foundation/decoration.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <vector>

namespace kelmora::ui {

namespace {

// The radii scaled down together until neighbouring corners fit along every side.
CornerRadii fitted(const QRectF& box, const CornerRadii& radii)
{
    // One scale for all corners keeps their proportions. In a box of 100 by 40 with radii of 30,
    // the left side's 60 exceeds 40, so every radius becomes 20. The sum > 0 test avoids dividing
    // by zero.
    double scale = 1.0;
    const auto limit = [&](double sum, double length) {
        if (sum > length && sum > 0)
            scale = std::min(scale, length / sum);
    };
    limit(radii.topLeft + radii.topRight, box.width());
    limit(radii.bottomLeft + radii.bottomRight, box.width());
    limit(radii.topLeft + radii.bottomLeft, box.height());
    limit(radii.topRight + radii.bottomRight, box.height());
    return {radii.topLeft * scale, radii.topRight * scale, radii.bottomRight * scale, radii.bottomLeft * scale};
}

QPointF alignmentPoint(const QRectF& box, const QPointF& alignment)
{
    // Alignment runs from -1 to 1 across the box, with 0 at the centre: in a box from 0 to 200, x
    // = 0.5 lands on 150.
    return {box.center().x() + alignment.x() * box.width() / 2, box.center().y() + alignment.y() * box.height() / 2};
}

template<class Gradient>
void setStops(Gradient& gradient, const QList<GradientStop>& stops)
{
    for (const GradientStop& stop : stops)
        gradient.setColorAt(stop.position, stop.color);
}

std::optional<QBrush> gradientBrush(const QRectF& box, const GradientSpec& spec)
{
    if (const auto* linear = std::get_if<LinearGradientSpec>(&spec)) {
        QLinearGradient gradient(alignmentPoint(box, linear->begin), alignmentPoint(box, linear->end));
        setStops(gradient, linear->stops);
        return QBrush(gradient);
    }
    if (const auto* radial = std::get_if<RadialGradientSpec>(&spec)) {
        // The radius is a share of the shorter side: 0.5 in a box of 200 by 80 gives 40.
        const double radius = radial->radius * std::min(box.width(), box.height());
        QRadialGradient gradient(alignmentPoint(box, radial->center), radius);
        setStops(gradient, radial->stops);
        return QBrush(gradient);
    }
    return std::nullopt;
}

// The blur radius as a Gaussian's standard deviation, as the shadows were designed.
double sigmaOf(double blur)
{
    // A blur of 10 gives about 6.27. The painting and both length functions use this one
    // conversion, which keeps their distances in step.
    return blur > 0 ? blur * 0.57735 + 0.5 : 0;
}

// One horizontal box-blur pass over an 8-bit alpha image, then the same over its columns.
void boxBlurAlpha(QImage& image, int radius)
{
    if (radius <= 0)
        return;
    const int width = image.width();
    const int height = image.height();
    const int window = 2 * radius + 1;
    // Rows are reached through one pointer: scanLine() checks for sharing on every call.
    uchar* const pixels = image.bits();
    const qsizetype stride = image.bytesPerLine();
    // The mean by a multiply instead of a division per pixel; exact while 255 * window² < 2³².
    const quint64 reciprocal = (quint64(1) << 32) / quint64(window) + 1;
    // The added 1 in the reciprocal makes up for its truncation: five pixels of 255 sum to 1275
    // and give 255, where the truncated reciprocal alone would give 254.
    const auto mean = [reciprocal](int sum) { return uchar((quint64(sum) * reciprocal) >> 32); };
    // The original values are copied here because the window still needs pixels that the loop has
    // already overwritten. The longer side's length lets rows and columns share the buffer.
    std::vector<int> line(std::max(width, height));
    for (int y = 0; y < height; ++y) {
        uchar* row = pixels + y * stride;
        for (int x = 0; x < width; ++x)
            line[x] = row[x];
        // The sum starts as the window around pixel 0. Pixels outside the image count as 0 while
        // the divisor stays the full window, so a shape without enough margin would fade at the
        // image's edge.
        int sum = 0;
        for (int x = -radius; x <= radius; ++x)
            sum += (x >= 0 && x < width) ? line[x] : 0;
        for (int x = 0; x < width; ++x) {
            row[x] = mean(sum);
            // With a radius of 2, the window for pixel 5 is 3 to 7; dropping 3 and adding 8 makes
            // it the window for pixel 6.
            const int out = x - radius;
            const int in = x + radius + 1;
            sum += (in < width ? line[in] : 0) - (out >= 0 ? line[out] : 0);
        }
    }
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y)
            line[y] = pixels[y * stride + x];
        int sum = 0;
        for (int y = -radius; y <= radius; ++y)
            sum += (y >= 0 && y < height) ? line[y] : 0;
        for (int y = 0; y < height; ++y) {
            pixels[y * stride + x] = mean(sum);
            const int out = y - radius;
            const int in = y + radius + 1;
            sum += (in < height ? line[in] : 0) - (out >= 0 ? line[out] : 0);
        }
    }
}

// Columns (or rows) of a box's mask that the blur can leave out: between its corners the edge
// is straight, so every column there is the same, and so is every blurred column whose reach
// stays inside that stretch. The `kept` column is blurred and stands for the `cut` ones after it.
struct StraightStretchCut {
    int kept = 0;
    int cut = 0;
};

// `start` and `end` are the box's sides in the mask, the radii those of the corners at each end.
StraightStretchCut straightStretchCut(double start, double end, double startRadius, double endRadius, int reach)
{
    // Only pixels lying wholly between the corners count, hence rounding inwards and the -1, as
    // pixel n covers n to n + 1.
    const int firstEqual = int(std::ceil(start + startRadius));
    const int lastEqual = int(std::floor(end - endRadius)) - 1;
    // A short cut saves less than it costs to put back.
    constexpr int shortestCut = 16;
    // What remains of the straight stretch is 2 * reach + 3 pixels: the kept one, its reach on
    // both sides and one spare at each end. For sides at 20 and 220, radii of 10 and a reach of
    // 15, the equal columns are 30 to 209, so 147 are cut and column 46 is kept. A short box gives
    // a small or negative number and is left whole.
    const int cut = lastEqual - firstEqual - 2 * reach - 2;
    if (cut < shortestCut)
        return {};
    return {.kept = firstEqual + reach + 1, .cut = cut};
}

// The blurred mask with the cut columns and rows put back, each a copy of the kept one.
QImage stretchedMask(const QImage& blurred, QSize size, StraightStretchCut columns, StraightStretchCut rows)
{
    if (columns.cut == 0 && rows.cut == 0)
        return blurred;
    QImage full(size, QImage::Format_Alpha8);
    const uchar* const source = blurred.constBits();
    const qsizetype sourceStride = blurred.bytesPerLine();
    uchar* const target = full.bits();
    const qsizetype targetStride = full.bytesPerLine();
    // The head ends with the kept column. With 46 kept and 147 cut, columns 0 to 46 are copied, 47
    // to 193 repeat column 46, and the tail follows from 194. Without a cut the head is the whole
    // row and the tail is empty.
    const int head = columns.cut ? columns.kept + 1 : blurred.width();
    const int tail = blurred.width() - head;
    for (int y = 0; y < size.height(); ++y) {
        // Rows past the kept one read it again until the cut is used up, then continue below it. A
        // cut of 0 maps every row to itself.
        const int sourceY = y <= rows.kept ? y : std::max(rows.kept, y - rows.cut);
        const uchar* from = source + sourceY * sourceStride;
        uchar* to = target + y * targetStride;
        std::copy(from, from + head, to);
        std::fill(to + head, to + head + columns.cut, from[head - 1]);
        std::copy(from + head, from + head + tail, to + head + columns.cut);
    }
    return full;
}

// Three box passes of radius r have a variance of r * r + r; setting that equal to sigma squared
// and solving for r gives the box radius below.
void paintBlurredShadow(QPainter& painter, const QRectF& shape, const CornerRadii& radii, const BoxShadow& shadow)
{
    const double sigma = sigmaOf(shadow.blur);
    // A blur of 10 gives a margin of 19 + 1 = 20 and a box radius of 5.79, rounded to 6. The three
    // passes then spread 18 pixels, which the margin has to hold.
    const int margin = int(std::ceil(sigma * 3)) + 1;
    const QRect bounds = shape.toAlignedRect().adjusted(-margin, -margin, margin, margin);
    // Three box passes come close to a Gaussian of this deviation.
    const int boxRadius = int(std::lround((std::sqrt(4.0 * sigma * sigma + 1.0) - 1.0) / 2.0));
    const QRectF placed = shape.translated(-bounds.topLeft());
    // Fitted against the full shape, since the cuts depend on the radii as drawn. The straight
    // stretch left after cutting keeps roundedBoxPath() from scaling them again.
    const CornerRadii corners = fitted(placed, radii);
    const int reach = 3 * boxRadius;
    // A column is uniform only past the larger of the two corners on its side, hence the maximum;
    // the rows work the same way.
    const StraightStretchCut columns
        = straightStretchCut(placed.left(), placed.right(), std::max(corners.topLeft, corners.bottomLeft),
                             std::max(corners.topRight, corners.bottomRight), reach);
    const StraightStretchCut rows
        = straightStretchCut(placed.top(), placed.bottom(), std::max(corners.topLeft, corners.topRight),
                             std::max(corners.bottomLeft, corners.bottomRight), reach);
    QImage mask(bounds.size() - QSize(columns.cut, rows.cut), QImage::Format_Alpha8);
    if (mask.isNull())
        return;
    mask.fill(0);
    {
        // The scope ends the painter before the blur writes to the mask's pixels directly.
        QPainter maskPainter(&mask);
        maskPainter.setRenderHint(QPainter::Antialiasing);
        maskPainter.setPen(Qt::NoPen);
        maskPainter.setBrush(Qt::black);
        maskPainter.drawPath(roundedBoxPath(placed.adjusted(0, 0, -columns.cut, -rows.cut), corners));
    }
    for (int pass = 0; pass < 3; ++pass)
        boxBlurAlpha(mask, boxRadius);
    // The image starts as solid shadow colour, and DestinationIn multiplies it by the mask's
    // alpha, so a colour at half opacity under a half-covered mask ends at a quarter.
    QImage tinted(bounds.size(), QImage::Format_ARGB32_Premultiplied);
    tinted.fill(shadow.color);
    {
        QPainter tint(&tinted);
        tint.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        tint.drawImage(0, 0, stretchedMask(mask, bounds.size(), columns, rows));
    }
    painter.drawImage(bounds.topLeft(), tinted);
}

} // namespace

QPainterPath roundedBoxPath(const QRectF& box, const CornerRadii& radii)
{
    // Drawn clockwise from the top left. Qt counts angles anticlockwise from three o'clock, so
    // each corner is a sweep of -90 in a square of twice its radius.
    const CornerRadii r = fitted(box, radii);
    QPainterPath path;
    if (box.isEmpty())
        return path;
    path.moveTo(box.left() + r.topLeft, box.top());
    path.lineTo(box.right() - r.topRight, box.top());
    path.arcTo(QRectF(box.right() - 2 * r.topRight, box.top(), 2 * r.topRight, 2 * r.topRight), 90, -90);
    path.lineTo(box.right(), box.bottom() - r.bottomRight);
    path.arcTo(
        QRectF(box.right() - 2 * r.bottomRight, box.bottom() - 2 * r.bottomRight, 2 * r.bottomRight, 2 * r.bottomRight),
        0, -90);
    path.lineTo(box.left() + r.bottomLeft, box.bottom());
    path.arcTo(QRectF(box.left(), box.bottom() - 2 * r.bottomLeft, 2 * r.bottomLeft, 2 * r.bottomLeft), 270, -90);
    path.lineTo(box.left(), box.top() + r.topLeft);
    path.arcTo(QRectF(box.left(), box.top(), 2 * r.topLeft, 2 * r.topLeft), 180, -90);
    path.closeSubpath();
    return path;
}

DecorationShapes decorationShapes(const QRectF& box, const Decoration& decoration)
{
    DecorationShapes shapes;
    if (box.isEmpty())
        return shapes;
    shapes.shape = roundedBoxPath(box, decoration.radii);
    // Subtracting the same shape moved down by 1 leaves a thin line along the top that follows the
    // rounded corners; the bottom edge mirrors this.
    if (decoration.insetEdges.top)
        shapes.topEdge = shapes.shape.subtracted(roundedBoxPath(box.translated(0, 1), decoration.radii));
    if (decoration.insetEdges.bottom)
        shapes.bottomEdge = shapes.shape.subtracted(roundedBoxPath(box.translated(0, -1), decoration.radii));
    if (decoration.border && decoration.border->width > 0) {
        // Inner radii shrink by the border's width so the ring stays even around the corners; a
        // radius of 4 inside a border of 6 becomes square. When the border leaves no inner box,
        // nothing is subtracted and the border covers the whole shape.
        const double inset = decoration.border->width;
        const QRectF inner = box.adjusted(inset, inset, -inset, -inset);
        const CornerRadii innerRadii{
            std::max(0.0, decoration.radii.topLeft - inset), std::max(0.0, decoration.radii.topRight - inset),
            std::max(0.0, decoration.radii.bottomRight - inset), std::max(0.0, decoration.radii.bottomLeft - inset)};
        shapes.border = shapes.shape.subtracted(roundedBoxPath(inner, innerRadii));
    }
    return shapes;
}

void paintDecorationBody(QPainter& painter, const QRectF& box, const Decoration& decoration)
{
    paintDecorationBody(painter, box, decoration, decorationShapes(box, decoration));
}

// The shapes must come from decorationShapes() with this same box and decoration, as they are
// filled without being checked. Later fills cover earlier ones: the gradient lies over the plain
// fill, and the border over everything.
void paintDecorationBody(QPainter& painter, const QRectF& box, const Decoration& decoration,
                         const DecorationShapes& shapes)
{
    if (box.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    if (decoration.fill)
        painter.fillPath(shapes.shape, *decoration.fill);
    if (const std::optional<QBrush> brush = gradientBrush(box, decoration.gradient))
        painter.fillPath(shapes.shape, *brush);
    if (decoration.insetEdges.top)
        painter.fillPath(shapes.topEdge, *decoration.insetEdges.top);
    if (decoration.insetEdges.bottom)
        painter.fillPath(shapes.bottomEdge, *decoration.insetEdges.bottom);
    if (decoration.border && decoration.border->width > 0)
        painter.fillPath(shapes.border, decoration.border->color);
    painter.restore();
}

void paintDecorationShadows(QPainter& painter, const QRectF& box, const Decoration& decoration)
{
    if (box.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Shadows are painted in list order, so a later one lies over an earlier one.
    for (const BoxShadow& shadow : decoration.shadows) {
        // A negative spread shrinks the shadow: -10 on a box 20 high leaves nothing, and the
        // shadow is skipped.
        const QRectF shape
            = box.translated(shadow.offset).adjusted(-shadow.spread, -shadow.spread, shadow.spread, shadow.spread);
        if (shape.isEmpty())
            continue;
        // Corners grow with the spread, 8 and 4 giving 12, and stop at 0 when it shrinks them.
        const auto grown = [&](double radius) { return std::max(0.0, radius + shadow.spread); };
        const CornerRadii radii{grown(decoration.radii.topLeft), grown(decoration.radii.topRight),
                                grown(decoration.radii.bottomRight), grown(decoration.radii.bottomLeft)};
        if (shadow.blur <= 0)
            painter.fillPath(roundedBoxPath(shape, radii), shadow.color);
        else
            paintBlurredShadow(painter, shape, radii, shadow);
    }
    painter.restore();
}

double shadowEndLength(const Decoration& decoration)
{
    // Beyond this length from each end, the shadows are taken as unchanging, so a short box can
    // stand for a long one. Too small a result would repeat a column that still varies; too large
    // a one only costs pixels. A radius of 12, an offset of 4 and a blur of 10 give 12 + 4 + 37.6
    // + 4, rounded up to 58.
    const CornerRadii& r = decoration.radii;
    const double radius = std::max({r.topLeft, r.topRight, r.bottomRight, r.bottomLeft});
    double end = 0;
    for (const BoxShadow& shadow : decoration.shadows) {
        const double sigma = sigmaOf(shadow.blur);
        const double offset = std::max(std::abs(shadow.offset.x()), std::abs(shadow.offset.y()));
        // The corner, moved and grown, then the blur's three passes and the mask's margin.
        end = std::max(end, radius + std::abs(shadow.spread) + offset + 6 * sigma + 4);
    }
    return std::ceil(end);
}

double shadowReach(const Decoration& decoration)
{
    // One distance serves all four sides, so the larger offset counts. An offset of 4 with a blur
    // of 10 gives 4 + 18.8 + 2 = 24.8. Starting at 0 keeps a strongly negative spread from
    // producing a negative reach.
    double reach = 0;
    for (const BoxShadow& shadow : decoration.shadows) {
        const double offset = std::max(std::abs(shadow.offset.x()), std::abs(shadow.offset.y()));
        reach = std::max(reach, offset + shadow.spread + 3 * sigmaOf(shadow.blur) + 2);
    }
    return reach;
}

} // namespace kelmora::ui
