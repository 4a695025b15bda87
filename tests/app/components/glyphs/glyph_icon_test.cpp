/*
 * Renders glyphs into transparent images and reads their alpha back as ink, which tests shape,
 * scaling and stroke handling without stored reference pictures. Glyph paths live on a 24 by 24
 * grid, and paintGlyph maps them to the box it is given. The icon widget is tested separately, for
 * repainting only on a real change and for being reported as invisible to accessibility.
 */
#include "app/components/glyphs/glyph_icon.h"
#include "tests/support/accessibility_readers.h"
#include "tests/support/paint_counter.h"
#include "tests/support/pending_events.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

namespace kelmora::test {
namespace {

QImage renderGlyph(Glyph glyph, double size, double strokeWidth)
{
    const int side = int(size);
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintGlyph(painter, QRectF(0, 0, size, size), glyph, Qt::black, strokeWidth);
    return image;
}

// Ink across one row, in pixels of full coverage.
double inkAcrossRow(const QImage& image, int y)
{
    // Partly covered pixels count by their alpha, so an antialiased stroke still sums to its true
    // width.
    double ink = 0;
    for (int x = 0; x < image.width(); ++x)
        ink += image.pixelColor(x, y).alphaF();
    return ink;
}

TEST(Glyph, EveryGlyphDrawsSomethingInsideItsBox)
{
    for (int index = 0; index < glyphCount; ++index) {
        const GlyphPaths paths = glyphPaths(Glyph(index));
        // A glyph may fill only one of the two paths; united ignores a null rectangle, so the
        // empty path doesn't pull the bounds to the origin.
        const QRectF bounds = paths.stroked.boundingRect().united(paths.filled.boundingRect());
        EXPECT_FALSE(bounds.isEmpty()) << index;
        EXPECT_TRUE(QRectF(0, 0, 24, 24).adjusted(-0.5, -0.5, 0.5, 0.5).contains(bounds)) << index;
    }
    // Pins the numeric values: a glyph inserted ahead of these would shift them.
    EXPECT_EQ(int(Glyph::translate), 14);
    EXPECT_EQ(int(Glyph::mic), 3);
}

TEST(Glyph, RefreshIsARingOpenAtTheRightWithItsHeadAtTheUpperRight)
{
    const QImage image = renderGlyph(Glyph::refresh, 24, 2);
    const auto inked = [&](int x, int y) { return image.pixelColor(x, y).alphaF() > 0.5; };
    EXPECT_TRUE(inked(4, 12)) << "left of the ring";
    EXPECT_TRUE(inked(12, 4)) << "top";
    EXPECT_TRUE(inked(12, 19)) << "bottom";
    EXPECT_FALSE(inked(12, 12)) << "open inside";
    EXPECT_FALSE(inked(19, 11)) << "the gap at the right";
    EXPECT_TRUE(inked(19, 5)) << "the head's upright arm";
    EXPECT_TRUE(inked(16, 8)) << "the head's level arm";
}

TEST(Glyph, StrokesScaleWithTheBox)
{
    // The fork's stem is a vertical stroke at x = 12 from y = 13 to 21.
    EXPECT_NEAR(inkAcrossRow(renderGlyph(Glyph::forkedArrow, 24, 2), 18), 2.0, 0.15);
    // Stroke width is given in grid units: at half size the width of 2 becomes 1 pixel, and row 18
    // becomes row 9.
    EXPECT_NEAR(inkAcrossRow(renderGlyph(Glyph::forkedArrow, 12, 2), 9), 1.0, 0.15);
}

TEST(Glyph, FilledGlyphsIgnoreTheStrokeWidth)
{
    for (const Glyph glyph : {Glyph::stop, Glyph::practice, Glyph::play}) {
        EXPECT_TRUE(glyphPaths(glyph).stroked.isEmpty());
        EXPECT_EQ(renderGlyph(glyph, 24, 2), renderGlyph(glyph, 24, 6));
    }
    const GlyphPaths target = glyphPaths(Glyph::target);
    EXPECT_FALSE(target.stroked.isEmpty());
    EXPECT_FALSE(target.filled.isEmpty());
}

TEST(Glyph, TheInfoDotShowsThroughItsRoundCaps)
{
    const QImage info = renderGlyph(Glyph::info, 24, 2);
    // The dot covers y 7 to 9, the stem's cap starts at 10.
    EXPECT_GT(info.pixelColor(12, 7).alpha(), 100);
    EXPECT_GT(info.pixelColor(12, 8).alpha(), 100);
    // Row 9 spans y 9 to 10, the gap between dot and stem; it must stay empty or the two would
    // merge.
    EXPECT_EQ(info.pixelColor(12, 9).alpha(), 0);
}

TEST(GlyphIcon, RepaintsOnlyWhenGlyphColourOrStrokeChange)
{
    QWidget window;
    window.resize(60, 60);
    auto* icon = new GlyphIcon({Glyph::check, 24, Qt::black, 2}, &window);
    window.show();
    // Flushes the first paint before the counter is attached, so only paints caused by apply are
    // counted.
    runPendingEvents();
    PaintCounter counter;
    icon->installEventFilter(&counter);
    icon->apply({Glyph::check, 24, Qt::black, 2});
    runPendingEvents();
    EXPECT_EQ(counter.paints, 0);
    icon->apply({Glyph::check, 24, Qt::red, 2});
    runPendingEvents();
    EXPECT_EQ(counter.paints, 1);
    EXPECT_EQ(icon->size(), QSize(24, 24));
}

TEST(GlyphIcon, IsHiddenFromAccessibility)
{
    GlyphIcon icon({Glyph::mic, 20, Qt::black, 2});
    EXPECT_TRUE(readAccessible(&icon).state.invisible);
    EXPECT_EQ(icon.size(), QSize(20, 20));
}

} // namespace
} // namespace kelmora::test
