#include "app/texts/app_localizations_lookup.h"
#include "app/texts/learner_language_autonyms.h"
#include "app/texts/learner_typography.h"
#include "base/errors.h"
#include "tests/app/texts/qstring_printer.h"

#include <QWidget>

#include <gtest/gtest.h>

using namespace kelmora;

namespace {

Locale locale(const char* code)
{
    return Locale(QString::fromLatin1(code));
}

TEST(LearnerFontFamilies, SystemFacesByLanguageScriptAndSize)
{
    const Locale traditional = Locale::withScript(QStringLiteral("zh"), QStringLiteral("Hant"));
    EXPECT_EQ(LearnerFontFamilies::sansFamily(traditional), QStringLiteral("PingFang TC"));
    EXPECT_EQ(LearnerFontFamilies::sansFamily(Locale::withCountry(QStringLiteral("zh"), QStringLiteral("TW"))),
              QStringLiteral("PingFang SC"));
    EXPECT_EQ(LearnerFontFamilies::sansFamily(Locale::withScript(QStringLiteral("zh"), QStringLiteral("hant"))),
              QStringLiteral("PingFang SC"));
    EXPECT_EQ(LearnerFontFamilies::sansFamily(locale("ja"), 40), QStringLiteral("Hiragino Sans"));
    EXPECT_EQ(LearnerFontFamilies::sansFamily(locale("el"), 19.9), QStringLiteral("SF Pro Text"));
    EXPECT_EQ(LearnerFontFamilies::sansFamily(locale("el"), 20), QStringLiteral("SF Pro Display"));
    EXPECT_EQ(LearnerFontFamilies::sansFamily(locale("el"), std::nan("")), QStringLiteral("SF Pro Text"));
    EXPECT_EQ(LearnerFontFamilies::sansFamily(locale("de"), 40), QStringLiteral("Instrument Sans"));
    EXPECT_EQ(LearnerFontFamilies::sansFallback(locale("de")),
              QStringList({QStringLiteral("Onest"), QStringLiteral(".AppleSystemUIFont")}));
    EXPECT_EQ(LearnerFontFamilies::sansFallback(locale("ja")),
              QStringList({QStringLiteral("Hiragino Kaku Gothic ProN")}));
    EXPECT_EQ(LearnerFontFamilies::sansFallback(locale("ko")), QStringList());
    int systemFaces = 0;
    for (const Locale& supported : supportedTextLocales())
        systemFaces += LearnerFontFamilies::usesSystemFace(supported);
    EXPECT_EQ(systemFaces, 8);
    EXPECT_EQ(themeFontFor(locale("hi")).family, QStringLiteral("Kohinoor Devanagari"));
}

TEST(R12Typography, StylesKeepSizeAndReplaceFamilyAndWeight)
{
    QFont style;
    style.setPixelSize(24);
    style.setWeight(QFont::Bold);
    const QFont koreanSerif = R12Typography(locale("ko")).serif(style);
    EXPECT_EQ(koreanSerif.families(), QStringList({QStringLiteral("Apple SD Gothic Neo")}));
    EXPECT_EQ(koreanSerif.weight(), QFont::Medium);
    EXPECT_EQ(koreanSerif.pixelSize(), 24);
    const QFont frenchSerif = R12Typography(locale("fr")).serif(style);
    EXPECT_EQ(frenchSerif.families().first(), QStringLiteral("Instrument Serif"));
    EXPECT_EQ(frenchSerif.weight(), QFont::Normal);
    EXPECT_EQ(R12Typography(locale("el")).sans(style).families().first(), QStringLiteral("SF Pro Display"));
    EXPECT_EQ(R12Typography(locale("el")).sans(style).weight(), QFont::Bold);
    EXPECT_EQ(R12Typography::english(style, true).families(),
              QStringList(
                  {QStringLiteral("Instrument Serif"), QStringLiteral("Onest"), QStringLiteral(".AppleSystemUIFont")}));
}

TEST(R12Typography, WidgetsFindTheNearestTypographyElsePolish)
{
    QWidget root;
    auto* child = new QWidget(&root);
    EXPECT_EQ(R12Typography::of(child).locale(), locale("pl"));
    R12Typography::setFor(&root, R12Typography(Locale::withScript(QStringLiteral("zh"), QStringLiteral("Hant"))));
    EXPECT_EQ(R12Typography::of(child).locale(), Locale::withScript(QStringLiteral("zh"), QStringLiteral("Hant")));
}

TEST(LearnerLanguageAutonyms, OneEntryPerUiLanguageWithItsLocales)
{
    QList<Locale> locales;
    for (const LearnerLanguageAutonym& entry : LearnerLanguageAutonyms::all())
        locales.append(entry.locale());
    EXPECT_EQ(locales.size(), supportedTextLocales().size());
    for (const Locale& supported : supportedTextLocales())
        EXPECT_TRUE(locales.contains(supported)) << supported.toString().toStdString();
    EXPECT_EQ(LearnerLanguageAutonyms::all().first().autonym, QStringLiteral("Bahasa Indonesia"));
    const LearnerLanguageAutonym& traditional = LearnerLanguageAutonyms::of(QStringLiteral("zh_Hant"));
    EXPECT_EQ(traditional.slug(), QStringLiteral("zh-hant"));
    EXPECT_EQ(LearnerLanguageAutonyms::of(QStringLiteral("pt_PT")).slug(), QStringLiteral("pt-pt"));
    EXPECT_EQ(LearnerLanguageAutonyms::of(QStringLiteral("zh")).typesetLocale(),
              Locale::withScript(QStringLiteral("zh"), QStringLiteral("Hans")));
    EXPECT_EQ(LearnerLanguageAutonyms::of(QStringLiteral("pt")).typesetLocale(),
              Locale::withCountry(QStringLiteral("pt"), QStringLiteral("BR")));
    EXPECT_EQ(LearnerLanguageAutonyms::of(QStringLiteral("id")).locale(), locale("id"));
    EXPECT_EQ(LearnerFontFamilies::sansFamily(LearnerLanguageAutonyms::of(QStringLiteral("zh")).typesetLocale()),
              QStringLiteral("PingFang SC"));
    EXPECT_EQ(LearnerFontFamilies::sansFamily(LearnerLanguageAutonyms::of(QStringLiteral("pt")).typesetLocale()),
              QStringLiteral("Instrument Sans"));
    EXPECT_THROW(LearnerLanguageAutonyms::of(QStringLiteral("zh-Hant")), StateError);
}

} // namespace
