/*
 * Builds themes for English, Japanese and Polish locales and checks that the face follows the
 * locale while background and line metrics hold their fixed values. The last test applies a theme
 * to a root widget and reads the result back from the palette, from a child's font and from the
 * typography found through that child, so it covers inheritance as well as the values.
 */
#include "app/components/foundation/product_theme.h"
#include "app/texts/faces_on_this_system.h"
#include "tests/support/qt_printers.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

TEST(ProductTheme, FollowsTheUiLanguagesFace)
{
    const ProductTheme english = buildProductTheme(Locale(QStringLiteral("en")));
    EXPECT_EQ(english.fontFamily, QStringLiteral("Instrument Sans"));
    EXPECT_EQ(english.fontFallback, (QStringList{QStringLiteral("Onest"), QStringLiteral(".AppleSystemUIFont")}));
    const ProductTheme japanese = buildProductTheme(Locale(QStringLiteral("ja")));
    // Taking the expected face from themeFontFor ties the theme to that table without repeating a
    // family name here; the next check rules out that both locales share one face.
    EXPECT_EQ(japanese.fontFamily, themeFontFor(Locale(QStringLiteral("ja"))).family);
    EXPECT_NE(japanese.fontFamily, english.fontFamily);
    EXPECT_EQ(japanese.typographyLocale, Locale(QStringLiteral("ja")));
}

TEST(ProductTheme, HasFifteenStylesWithoutTrackingAtHeightOnePointFour)
{
    const ProductTheme theme = buildProductTheme(Locale(QStringLiteral("pl")));
    EXPECT_EQ(theme.windowBackground, QColor(0xFFF4EFE6));
    ASSERT_EQ(theme.textStyles.size(), 15);
    for (const ThemeTextStyle& entry : theme.textStyles) {
        EXPECT_EQ(entry.style.letterSpacing, 0) << entry.name.toStdString();
        EXPECT_EQ(entry.style.height, 1.4) << entry.name.toStdString();
        EXPECT_EQ(entry.style.families.front(), theme.fontFamily);
    }
    ASSERT_NE(theme.textStyle(QStringLiteral("labelSmall")), nullptr);
    EXPECT_EQ(theme.textStyle(QStringLiteral("bodyMedium"))->fontSize, 14);
}

TEST(ProductTheme, AppliesFontBackgroundAndTypographyToTheRoot)
{
    QWidget root;
    auto* child = new QWidget(&root);
    applyProductTheme(&root, buildProductTheme(Locale(QStringLiteral("ja"))));
    EXPECT_EQ(root.palette().color(QPalette::Window), QColor(0xFFF4EFE6));
    const ThemeFont japanese = themeFontFor(Locale(QStringLiteral("ja")));
    // The child never gets a font itself, so its families show that the root's font reaches
    // descendants. The expected list passes through facesOnThisSystem because the applied families
    // depend on the machine running the test.
    EXPECT_EQ(child->font().families(), facesOnThisSystem(QStringList{japanese.family} + japanese.fallback));
    EXPECT_EQ(Typography::of(child).locale(), Locale(QStringLiteral("ja")));
}

} // namespace
} // namespace kelmora::test
