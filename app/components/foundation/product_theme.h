#pragma once

#include "app/components/foundation/text_style.h"
#include "app/texts/learner_typography.h"
#include "base/locale.h"

#include <QColor>
#include <QList>
#include <QString>

class QWidget;

namespace kelmora {

// One of the fifteen text styles of the theme (display, headline, title, body, label; large,
// medium, small).
struct ThemeTextStyle {
    QString name;
    ui::TextStyle style;
};

// The application-wide look for one UI language: its font family and fallbacks, the page
// background and the text styles without tracking at line height 1.4.
struct ProductTheme {
    QString fontFamily;
    QStringList fontFallback{};
    QColor windowBackground;
    QList<ThemeTextStyle> textStyles{};
    Locale typographyLocale;

    const ui::TextStyle* textStyle(const QString& name) const;
};

ProductTheme buildProductTheme(const Locale& locale);

// Gives the root widget and everything below it the theme's font, background and typography.
void applyProductTheme(QWidget* root, const ProductTheme& theme);

} // namespace kelmora
