/*
 * Pins the font families, fallbacks and weights that a locale and a pixel size lead to, and how
 * widgets get their typography. The family tests compare names, while the CJK test sets real text
 * and checks the faces it ends up in. The widget test puts a typography on a root, reads it back
 * from a descendant and counts the change events that arrive there. The last test ties the list of
 * language names to the supported locales and to the faces chosen for them.
 */
#include "app/texts/app_localizations_lookup.h"
#include "app/texts/learner_language_autonyms.h"
#include "app/texts/learner_typography.h"
#include "base/errors.h"
#include "tests/support/glyph_faces.h"
#include "tests/support/qt_printers.h"

#include <QEvent>
#include <QWidget>

#include <gtest/gtest.h>

using namespace kelmora;
using namespace kelmora::test;

namespace {

// Takes a bare language code; a locale with a script or a country is built with withScript or
// withCountry instead.
Locale locale(const char* code)
{
    return Locale(QString::fromLatin1(code));
}

TEST(LearnerFontFamilies, SystemFacesByLanguageScriptAndSize)
{
    const Locale traditional = Locale::withScript(QStringLiteral("zh"), QStringLiteral("Hant"));
    EXPECT_EQ(LearnerFontFamilies::sansFamily(traditional), QStringLiteral("PingFang TC"));
    // The script has to be exactly "Hant" to select the traditional face: the country TW alone, or
    // "hant" in lower case, gets the simplified one.
    EXPECT_EQ(LearnerFontFamilies::sansFamily(Locale::withCountry(QStringLiteral("zh"), QStringLiteral("TW"))),
              QStringLiteral("PingFang SC"));
    EXPECT_EQ(LearnerFontFamilies::sansFamily(Locale::withScript(QStringLiteral("zh"), QStringLiteral("hant"))),
              QStringLiteral("PingFang SC"));
    EXPECT_EQ(LearnerFontFamilies::sansFamily(locale("ja"), 40), QStringLiteral("Hiragino Sans"));
    // For Greek the display face starts at exactly 20 pixels, so 19.9 still gives the text face.
    // Ordered comparisons with NaN are false, and such a size has to land on the text face too.
    EXPECT_EQ(LearnerFontFamilies::sansFamily(locale("el"), 19.9), QStringLiteral("SF Pro Text"));
    EXPECT_EQ(LearnerFontFamilies::sansFamily(locale("el"), 20), QStringLiteral("SF Pro Display"));
    EXPECT_EQ(LearnerFontFamilies::sansFamily(locale("el"), std::nan("")), QStringLiteral("SF Pro Text"));
    EXPECT_EQ(LearnerFontFamilies::sansFamily(locale("de"), 40), QStringLiteral("Instrument Sans"));
    EXPECT_EQ(LearnerFontFamilies::sansFallback(locale("de")),
              QStringList({QStringLiteral("Onest"), QStringLiteral(".AppleSystemUIFont")}));
    EXPECT_EQ(LearnerFontFamilies::sansFallback(locale("ja")),
              QStringList({QStringLiteral("Hiragino Kaku Gothic ProN"), QStringLiteral("Noto Sans CJK JP")}));
    EXPECT_EQ(LearnerFontFamilies::sansFallback(locale("ko")), QStringList({QStringLiteral("Noto Sans CJK KR")}));
    EXPECT_EQ(LearnerFontFamilies::sansFallback(locale("th")), QStringList());
    int systemFaces = 0;
    // Each locale that uses a system face adds one, so supporting another such language changes
    // the total expected below.
    for (const Locale& supported : supportedTextLocales())
        systemFaces += LearnerFontFamilies::usesSystemFace(supported);
    EXPECT_EQ(systemFaces, 8);
    EXPECT_EQ(themeFontFor(locale("hi")).family, QStringLiteral("Kohinoor Devanagari"));
}

TEST(Typography, StylesKeepSizeAndReplaceFamilyAndWeight)
{
    QFont style;
    style.setPixelSize(24);
    style.setWeight(QFont::Bold);
    const QFont koreanSerif = Typography(locale("ko")).serif(style);
    EXPECT_EQ(koreanSerif.families(),
              QStringList({QStringLiteral("Apple SD Gothic Neo"), QStringLiteral("Noto Sans CJK KR")}));
    // A Korean serif style is set in the sans faces, and the bold of the style passed in becomes
    // medium; the 24 pixels stay.
    EXPECT_EQ(koreanSerif.weight(), QFont::Medium);
    EXPECT_EQ(koreanSerif.pixelSize(), 24);
    const QFont frenchSerif = Typography(locale("fr")).serif(style);
    EXPECT_EQ(frenchSerif.families().first(), QStringLiteral("Instrument Serif"));
    EXPECT_EQ(frenchSerif.weight(), QFont::Normal);
    // The size comes from the style: 24 is above the 20 pixel threshold, hence the display face.
    // Unlike serif, sans keeps the bold weight.
    EXPECT_EQ(Typography(locale("el")).sans(style).families().first(), QStringLiteral("SF Pro Display"));
    EXPECT_EQ(Typography(locale("el")).sans(style).weight(), QFont::Bold);
    EXPECT_EQ(Typography::english(style, true).families(),
              QStringList(
                  {QStringLiteral("Instrument Serif"), QStringLiteral("Onest"), QStringLiteral(".AppleSystemUIFont")}));
}

// Han characters shared by the CJK languages take each language's own shapes, whatever the
// system's language; Latin text stays in the app's own face.
TEST(Typography, EachCjkLanguageIsSetInItsOwnNotoFace)
{
    struct Case {
        Locale locale;
        const char16_t* text;
        const char* face;
    };
    const Case cases[] = {
        {Locale::withScript(QStringLiteral("zh"), QStringLiteral("Hans")), u"简体中文 语言", "Noto Sans CJK SC"},
        {locale("zh"), u"直角", "Noto Sans CJK SC"},
        {Locale::withScript(QStringLiteral("zh"), QStringLiteral("Hant")), u"繁體中文 直角", "Noto Sans CJK TC"},
        {locale("ja"), u"日本語 直角", "Noto Sans CJK JP"},
        {locale("ko"), u"한국어 直角", "Noto Sans CJK KR"},
        {locale("en"), u"English", "Instrument Sans"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale.toString().toStdString());
        QFont style;
        style.setPixelSize(14);
        // The expected list has a single entry, so a text whose characters are split between two
        // faces fails even if one of them is right.
        EXPECT_EQ(facesSetting(QString::fromUtf16(c.text), Typography(c.locale).sans(style)),
                  QStringList(QString::fromLatin1(c.face)));
    }
}

// Counts the typography changes it is told of.
class TypographyListener : public QWidget {
public:
    using QWidget::QWidget;
    int changes = 0;

protected:
    // Adds one for a typography change and nothing for other events, then passes the event on so
    // that the widget still handles it as usual.
    bool event(QEvent* event) override
    {
        changes += event->type() == Typography::changeEventType();
        return QWidget::event(event);
    }
};

TEST(Typography, WidgetsFindTheNearestTypographyElsePolishAndHearOfEachChange)
{
    QWidget root;
    auto* child = new QWidget(&root);
    auto* grandchild = new TypographyListener(child);
    // No typography has been set on any ancestor yet, so this is the default.
    EXPECT_EQ(Typography::of(child).locale(), locale("pl"));
    Typography::setFor(&root, Typography(locale("pl")));
    // Setting Polish on the root leaves the effective typography as the default already was, so no
    // change is announced.
    EXPECT_EQ(grandchild->changes, 0);
    Typography::setFor(&root, Typography(Locale::withScript(QStringLiteral("zh"), QStringLiteral("Hant"))));
    EXPECT_EQ(Typography::of(grandchild).locale(), Locale::withScript(QStringLiteral("zh"), QStringLiteral("Hant")));
    EXPECT_EQ(grandchild->changes, 1);
    // A new but equal Typography is no change either: the count stays at one, which shows that
    // values are compared and not objects.
    Typography::setFor(&root, Typography(Locale::withScript(QStringLiteral("zh"), QStringLiteral("Hant"))));
    EXPECT_EQ(grandchild->changes, 1);
}

TEST(LearnerLanguageAutonyms, OneEntryPerUiLanguageWithItsLocales)
{
    QList<Locale> locales;
    for (const LearnerLanguageAutonym& entry : LearnerLanguageAutonyms::all())
        locales.append(entry.locale());
    // The equal sizes rule out surplus entries, and the loop after them rules out missing ones;
    // neither check is enough alone.
    EXPECT_EQ(locales.size(), supportedTextLocales().size());
    for (const Locale& supported : supportedTextLocales())
        EXPECT_TRUE(locales.contains(supported)) << supported.toString().toStdString();
    EXPECT_EQ(LearnerLanguageAutonyms::all().first().autonym, QStringLiteral("Bahasa Indonesia"));
    const LearnerLanguageAutonym& traditional = LearnerLanguageAutonyms::of(QStringLiteral("zh_Hant"));
    EXPECT_EQ(traditional.slug(), QStringLiteral("zh-hant"));
    EXPECT_EQ(LearnerLanguageAutonyms::of(QStringLiteral("pt_PT")).slug(), QStringLiteral("pt-pt"));
    // A bare code is typeset with an explicit script or country, zh as Hans and pt as BR, although
    // its entry is looked up by the short code.
    EXPECT_EQ(LearnerLanguageAutonyms::of(QStringLiteral("zh")).typesetLocale(),
              Locale::withScript(QStringLiteral("zh"), QStringLiteral("Hans")));
    EXPECT_EQ(LearnerLanguageAutonyms::of(QStringLiteral("pt")).typesetLocale(),
              Locale::withCountry(QStringLiteral("pt"), QStringLiteral("BR")));
    EXPECT_EQ(LearnerLanguageAutonyms::of(QStringLiteral("id")).locale(), locale("id"));
    EXPECT_EQ(LearnerFontFamilies::sansFamily(LearnerLanguageAutonyms::of(QStringLiteral("zh")).typesetLocale()),
              QStringLiteral("PingFang SC"));
    EXPECT_EQ(LearnerFontFamilies::sansFamily(LearnerLanguageAutonyms::of(QStringLiteral("pt")).typesetLocale()),
              QStringLiteral("Instrument Sans"));
    // Lookup takes the code with an underscore, as in zh_Hant above; the hyphenated spelling is an
    // error and does not fall back to another entry.
    EXPECT_THROW(LearnerLanguageAutonyms::of(QStringLiteral("zh-Hant")), StateError);
}

} // namespace
