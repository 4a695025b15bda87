/*
 * Checks that the grain image comes out the same each time with a fixed set of alphas, and that
 * one shared tile keeps it. GrainTile makes its image through a function when image() is called,
 * which lets the last test fail the first attempt.
 */
#include "app/components/foundation/design_tokens.h"
#include "app/components/foundation/grain_tile.h"

#include <QSet>

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

TEST(GrainTile, IsTheSameEveryTimeAndUsesEightAlphasOfGrainBrown)
{
    const QImage first = ui::GrainTile::makeGrainImage();
    EXPECT_EQ(first, ui::GrainTile::makeGrainImage());
    EXPECT_EQ(first.size(), QSize(180, 180));
    QSet<int> alphas;
    for (int y = 0; y < first.height(); ++y) {
        for (int x = 0; x < first.width(); ++x)
            alphas.insert(first.pixelColor(x, y).alpha());
    }
    // (j + 1) x 0.09 / 16 of 255, for j = 0..7: 1.43 up to 11.5.
    EXPECT_EQ(alphas.size(), 8);
    // Both ends lose their fraction: 1.43 becomes 1 and 11.475 becomes 11.
    EXPECT_EQ(*std::min_element(alphas.begin(), alphas.end()), 1);
    EXPECT_EQ(*std::max_element(alphas.begin(), alphas.end()), 11);
    const QColor sample = first.pixelColor(90, 90);
    EXPECT_NEAR(sample.redF(), DesignTokens::color(Palette::grainBrown).redF(), 0.1);
}

TEST(GrainTile, EveryBackdropSharesOneTile)
{
    EXPECT_EQ(&ui::GrainTile::shared(), &ui::GrainTile::shared());
    // Equal pixel addresses mean that the kept image is handed out without copying its data.
    EXPECT_EQ(ui::GrainTile::shared().image().constBits(), ui::GrainTile::shared().image().constBits());
}

TEST(GrainTile, AFailedMakingKeepsNothingAndTheNextPaintTriesAgain)
{
    int attempts = 0;
    ui::GrainTile tile([&] {
        ++attempts;
        return attempts == 1 ? QImage() : ui::GrainTile::makeGrainImage();
    });
    // The first call gets the null image, the second makes a good one and the third is served from
    // it, hence two attempts.
    EXPECT_TRUE(tile.image().isNull());
    EXPECT_FALSE(tile.image().isNull());
    EXPECT_FALSE(tile.image().isNull());
    EXPECT_EQ(attempts, 2);
}

} // namespace
} // namespace kelmora::test
