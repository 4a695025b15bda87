/*
 * Checks the serif title style at size 30: its tracking is -0.15, which is -0.005 times the size,
 * with line height 1.4 and the ink colour.
 */
#include "app/components/foundation/design_tokens.h"
#include "app/components/foundation/text_styles.h"

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

TEST(SerifTitle, TracksByTheSizeInInk)
{
    const ui::TextStyle title = TextStyles::serifTitle(30);
    EXPECT_DOUBLE_EQ(title.fontSize, 30);
    EXPECT_DOUBLE_EQ(title.letterSpacing, -0.15);
    EXPECT_DOUBLE_EQ(title.height, 1.4);
    EXPECT_EQ(title.color, DesignTokens::color(Palette::ink));
}

} // namespace
} // namespace kelmora::test
