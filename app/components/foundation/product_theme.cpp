/*
 * Builds the look for a locale as plain data and then puts it on a widget tree. Building picks the
 * font families and fills a table of named text styles; applying sets the font, window colour and
 * typography on the root, from where Qt hands font and palette down to child widgets. The theme
 * keeps the family names as configured, and they are matched to the system's faces only when a
 * font is made.
 */
#include "app/components/foundation/product_theme.h"

#include "app/texts/faces_on_this_system.h"

#include <QPalette>
#include <QWidget>

namespace kelmora {

namespace {

// The height is a factor, so a size of 20 gives a line box of 28.
ThemeTextStyle untracked(const char* name, double size, QFont::Weight weight)
{
    ui::TextStyle style;
    style.fontSize = size;
    style.weight = weight;
    style.letterSpacing = 0;
    style.height = 1.4;
    return {QString::fromLatin1(name), style};
}

} // namespace

// Names match exactly, including case, and an unknown name gives null. The pointer leads into this
// theme's list, so it must not outlive the theme or a change to that list.
const ui::TextStyle* ProductTheme::textStyle(const QString& name) const
{
    for (const ThemeTextStyle& entry : textStyles) {
        if (entry.name == name)
            return &entry.style;
    }
    return nullptr;
}

ProductTheme buildProductTheme(const Locale& locale)
{
    const ThemeFont font = themeFontFor(locale);
    ProductTheme theme{font.family, font.fallback, QColor(0xFFF4EFE6), {}, locale};
    // The toolkit's default light sizes and weights, tracking removed and line height 1.4.
    theme.textStyles = {
        untracked("displayLarge", 57, QFont::Normal),   untracked("displayMedium", 45, QFont::Normal),
        untracked("displaySmall", 36, QFont::Normal),   untracked("headlineLarge", 32, QFont::Normal),
        untracked("headlineMedium", 28, QFont::Normal), untracked("headlineSmall", 24, QFont::Normal),
        untracked("titleLarge", 22, QFont::Normal),     untracked("titleMedium", 16, QFont::Medium),
        untracked("titleSmall", 14, QFont::Medium),     untracked("bodyLarge", 16, QFont::Normal),
        untracked("bodyMedium", 14, QFont::Normal),     untracked("bodySmall", 12, QFont::Normal),
        untracked("labelLarge", 14, QFont::Medium),     untracked("labelMedium", 12, QFont::Medium),
        untracked("labelSmall", 11, QFont::Medium),
    };
    // The main family goes first, since the order is the order of preference.
    for (ThemeTextStyle& entry : theme.textStyles)
        entry.style.families = QStringList{font.family} + font.fallback;
    return theme;
}

void applyProductTheme(QWidget* root, const ProductTheme& theme)
{
    // Starting from the root's own font keeps its size and weight; only families and tracking
    // change.
    QFont font = root->font();
    font.setFamilies(facesOnThisSystem(QStringList{theme.fontFamily} + theme.fontFallback));
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0);
    root->setFont(font);
    QPalette palette = root->palette();
    palette.setColor(QPalette::Window, theme.windowBackground);
    root->setPalette(palette);
    // The typography is kept apart from the QFont, so it has to be set as well for styles that ask
    // for the typography at a widget.
    Typography::setFor(root, Typography(theme.typographyLocale));
}

} // namespace kelmora
