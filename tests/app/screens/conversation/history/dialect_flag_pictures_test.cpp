/*
 * Checks that the flag pictures are kept for a font already drawn and made anew at another size.
 */
#include "app/screens/conversation/history/dialect_flag_pictures.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

TEST(DialectFlagPictures, FlagsAreDrawnOncePerFont)
{
    DialectFlagPictures pictures;
    QFont font = QApplication::font();
    font.setPixelSize(14);
    const DialectFlagPictures::Flags first = pictures.at(font);
    ASSERT_FALSE(first.american.isNull());
    ASSERT_FALSE(first.british.isNull());
    EXPECT_NE(first.american, first.british);
    // Equal cache keys mean that both calls returned the same picture data, not merely two
    // pictures that look alike.
    EXPECT_EQ(pictures.at(font).american.cacheKey(), first.american.cacheKey()) << "the same font draws nothing";

    QFont larger = font;
    larger.setPixelSize(28);
    EXPECT_GT(pictures.at(larger).american.height(), first.american.height()) << "another font draws again";
}

} // namespace
} // namespace kelmora::test
