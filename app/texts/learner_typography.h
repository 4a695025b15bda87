#pragma once

#include "base/locale.h"

#include <QEvent>
#include <QFont>
#include <QString>
#include <QStringList>

class QWidget;

namespace kelmora {

// The font families of a UI language: the app's own faces ("Instrument Sans" with "Onest" and the
// system face behind it), or for Greek, Vietnamese, Japanese, Chinese, Korean, Thai and Hindi a
// system face of the language, the Chinese, Japanese and Korean ones followed by Debian's Noto face
// of their script. A locale is keyed by its language ("zh_Hant" for zh with script exactly "Hant").
class LearnerFontFamilies {
public:
    // The display face from size 20 on, the text face below (a size that is not a number is below).
    static QString sansFamily(const Locale& locale, double fontSize = 14);
    static QStringList sansFallback(const Locale& locale);
    static bool usesSystemFace(const Locale& locale);
};

// The family and fallback the product theme uses for a UI language.
struct ThemeFont {
    QString family;
    QStringList fallback;
};
ThemeFont themeFontFor(const Locale& locale);

// Styled text of one locale for components: a copy of a font with family, fallback (the later
// entries of QFont::families()) and, for serif, weight replaced; the rest stays as it was.
class Typography {
public:
    explicit Typography(Locale locale);

    const Locale& locale() const noexcept { return locale_; }

    // The typography set on the widget or its nearest ancestor; Polish (the app's own faces) when none is set.
    static Typography of(const QWidget* context);
    // Sets the typography for the widget and everything below it; when that changes it, each of
    // those widgets gets an event of changeEventType(), so that faces chosen before are chosen anew.
    static void setFor(QWidget* widget, const Typography& typography);
    static QEvent::Type changeEventType();

    QFont sans(const QFont& style) const;
    QFont serif(const QFont& style) const;
    // Texts that are English content whatever the UI language.
    static QFont english(const QFont& style, bool serif = false);

private:
    Locale locale_;
};

} // namespace kelmora
