/*
 * Feeds one cache a sequence of sizes and decoration lists and counts how often it calls the paint
 * callback. A repeated request must reuse the image, while a change in size, blur, radius or
 * number of layers must paint anew.
 */
#include "app/components/foundation/shadow_image_cache.h"

#include <gtest/gtest.h>

namespace kelmora::ui {
namespace {

Decoration shadowed(double blur, double radius = 20)
{
    Decoration layer;
    layer.radii = CornerRadii::all(radius);
    layer.shadows = {BoxShadow{QColor(0x80503719), QPointF(0, 24), blur, -28}};
    return layer;
}

TEST(ShadowImageCacheTest, EqualBoxesPaintOnceAndAnyDifferencePaintsAgain)
{
    ShadowImageCache cache;
    int paints = 0;
    const auto paint = [&] {
        ++paints;
        return QImage(10, 10, QImage::Format_ARGB32_Premultiplied);
    };
    struct Case {
        QSize size;
        QList<Decoration> layers;
        int paintsAfter;
    };
    // The rows run in order against the same cache, so paintsAfter is a running total: the second
    // row repeats the first and stays at 1, then each later row adds one. Reordering rows changes
    // the expected counts.
    const Case cases[] = {
        {{319, 403}, {shadowed(40)}, 1},     {{319, 403}, {shadowed(40)}, 1},
        {{320, 403}, {shadowed(40)}, 2},     {{319, 403}, {shadowed(39)}, 3},
        {{319, 403}, {shadowed(40, 14)}, 4}, {{319, 403}, {shadowed(40), shadowed(40)}, 5},
    };
    for (const Case& c : cases) {
        cache.imageFor(c.size, c.layers, paint);
        EXPECT_EQ(paints, c.paintsAfter) << c.size.width();
    }
}

} // namespace
} // namespace kelmora::ui
