/*
 * Checks the width a child gets from its rule, the available width and its natural width.
 */
#include "app/components/foundation/constrained_box.h"

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

TEST(ChildWidthRule, AShareOfTheWidthAndInAPhonesWidthAllOfIt)
{
    struct Case {
        ui::ChildWidthRule rule;
        int available;
        int natural;
        int width;
    };
    // Without fill the child takes the smaller of its natural width and its share: 900 is cut to
    // 700, 300 stays. The share starts at 360, where 0.8 gives 288, and a negative width counts as
    // 0.
    const Case cases[] = {
        {{.fill = true, .fraction = 0.8}, 1000, 0, 800},
        {{.fill = true, .fraction = 0.7, .maximum = 748}, 1200, 0, 748},
        {{.fraction = 0.7}, 1000, 900, 700},
        {{.fraction = 0.7}, 1000, 300, 300},
        // Narrower than a phone's column, a share would squeeze the child: the whole width.
        {{.fill = true, .fraction = 0.8}, 359, 0, 359},
        {{.fill = true, .fraction = 0.8}, 360, 0, 288},
        {{.fraction = 0.7}, 264, 400, 264},
        {{.fill = true}, -20, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.rule.widthFor(c.available, c.natural), c.width) << c.available;
}

} // namespace
} // namespace kelmora::test
