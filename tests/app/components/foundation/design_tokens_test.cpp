/*
 * Pins down the gold and red surface decorations and the lightness step of DesignTokens. One
 * parameterised body runs over a table of flag sets and compares border, shadows and gradient with
 * the palette colours, while the two plain tests below hold brightened() and recordingDecoration()
 * to fixed numbers.
 */
#include "app/components/foundation/design_tokens.h"

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

using ui::BoxShadow;

struct GoldCase {
    const char* name;
    GoldSurfaceFlags flags;
    bool outline;
    // Counts the ring too, since a ring is stored as a shadow: shadow plus ring makes 2.
    int shadowCount;
    bool endsWithRing;
};

class GoldDecoration : public ::testing::TestWithParam<GoldCase> { };

TEST_P(GoldDecoration, ARingReplacesTheBorderAndLiesOutside)
{
    const GoldCase& c = GetParam();
    const ui::Decoration decoration = DesignTokens::goldDecoration(c.flags);
    EXPECT_EQ(decoration.border.has_value(), c.outline);
    // Has to be an ASSERT, because back() and front() below need a list of the expected length.
    ASSERT_EQ(decoration.shadows.size(), c.shadowCount);
    const QColor edge = DesignTokens::color(c.flags.highlight ? Palette::goldBorderHighlighted : Palette::goldBorder);
    if (c.outline) {
        EXPECT_EQ(decoration.border->color, edge);
    }
    if (c.endsWithRing) {
        // The ring takes the colour the border would have had and comes last, after any drop
        // shadow.
        EXPECT_EQ(decoration.shadows.back(), (BoxShadow{edge, QPointF(), 0, 1}));
    }
    if (c.flags.shadow) {
        EXPECT_EQ(decoration.shadows.front(), DesignTokens::goldDropShadows().front());
    }
    EXPECT_EQ(std::get<ui::LinearGradientSpec>(decoration.gradient).stops, DesignTokens::goldRamp(c.flags.highlight));
}

INSTANTIATE_TEST_SUITE_P(
    Flags, GoldDecoration,
    ::testing::Values(GoldCase{"none", {}, false, 0, false}, GoldCase{"border", {.border = true}, true, 0, false},
                      GoldCase{"borderAndRing", {.border = true, .ring = true}, false, 1, true},
                      GoldCase{"highlightedRing", {.highlight = true, .ring = true}, false, 1, true},
                      GoldCase{"shadowThenRing", {.ring = true, .shadow = true}, false, 2, true},
                      GoldCase{"highlightedBorder", {.border = true, .highlight = true}, true, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Brightened, RaisesLightnessAndStopsAtOne)
{
    const QColor nearlyWhite = QColor::fromHslF(0.1f, 0.5f, 0.97f, 0.5f);
    const QColor brighter = DesignTokens::brightened(nearlyWhite);
    // 0.97 leaves room for 0.03, less than the 0.06 the middle colour below gains, so the result
    // has to stop at 1.
    EXPECT_FLOAT_EQ(brighter.lightnessF(), 1.0f);
    EXPECT_NEAR(brighter.alphaF(), 0.5, 0.001);

    const QColor mid = QColor::fromHslF(0.6f, 0.4f, 0.5f);
    const QColor raised = DesignTokens::brightened(mid).toHsl();
    EXPECT_NEAR(raised.lightnessF(), 0.56, 0.005);
    EXPECT_NEAR(raised.hslHueF(), 0.6, 0.005);
    EXPECT_NEAR(raised.hslSaturationF(), 0.4, 0.005);
}

TEST(RecordingDecoration, IsTheRedRampWithItsDropShadowThenTheDarkRing)
{
    const ui::Decoration decoration = DesignTokens::recordingDecoration();
    EXPECT_FALSE(decoration.border);
    // Stops the test before shadows[1] is read from a shorter list.
    ASSERT_EQ(decoration.shadows.size(), 2);
    EXPECT_EQ(decoration.shadows[1], (BoxShadow{QColor(0xFF7A1510), QPointF(), 0, 1}));
}

} // namespace
} // namespace kelmora::test
