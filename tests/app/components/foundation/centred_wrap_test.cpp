/*
 * Checks how centredWrap breaks sizes into runs and centres them, on plain numbers without
 * widgets.
 */
#include "app/components/foundation/centred_wrap.h"

#include <gtest/gtest.h>

namespace kelmora::ui {
namespace {

TEST(CentredWrap, RunsAsFullAsTheWidthAllowsEachCentred)
{
    struct Case {
        const char* name;
        QList<QSize> sizes;
        int width;
        QList<QPoint> positions;
        QSize size;
    };
    // In the third case 50 + 10 + 50 = 110 fits in 120 but another 40 doesn't, so the last item
    // opens a run at y 20 + 10 = 30. It is centred in the widest run, not in the available width:
    // (110 - 30) / 2 = 40.
    const Case cases[] = {
        {"one run", {{40, 20}, {60, 30}}, 200, {{0, 5}, {50, 0}}, {110, 30}},
        {"exactly full", {{40, 20}, {60, 20}}, 110, {{0, 0}, {50, 0}}, {110, 20}},
        {"second run centred under the first",
         {{50, 20}, {50, 20}, {30, 20}},
         120,
         {{0, 0}, {60, 0}, {40, 30}},
         {110, 50}},
        {"an item wider than the width keeps a run", {{300, 20}, {10, 20}}, 100, {{0, 0}, {145, 30}}, {300, 50}},
        {"nothing", {}, 100, {}, {0, 0}},
    };
    for (const Case& c : cases) {
        const CentredWrapLayout layout
            = centredWrap({.sizes = c.sizes, .availableWidth = c.width, .spacing = 10, .runSpacing = 10});
        EXPECT_EQ(layout.positions, c.positions) << c.name;
        EXPECT_EQ(layout.size, c.size) << c.name;
    }
}

} // namespace
} // namespace kelmora::ui
