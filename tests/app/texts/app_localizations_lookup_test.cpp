/*
 * Checks which text class a locale resolves to and how the delegate in front of the lookup
 * answers. The language decides first, and only Chinese and Portuguese have a variant picked by
 * script or country. For a language without texts the delegate answers false, while the lookup
 * throws an error that carries the locale.
 */
#include "app/texts/app_localizations_locales.h"
#include "app/texts/app_localizations_lookup.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

#include <typeinfo>

using namespace kelmora;

namespace {

// The class is held as a reference to type_info, which is fine because those objects live as long
// as the program.
struct LookupCase {
    Locale locale;
    const std::type_info& expectedClass;
    const char* expectedCanonicalLocale;
};

Locale language(const char* code)
{
    return Locale(QString::fromLatin1(code));
}

Locale full(const char* languageCode, const char* script, const char* country)
{
    return Locale(QString::fromLatin1(languageCode), QString::fromLatin1(script), QString::fromLatin1(country));
}

TEST(AppLocalizationsLookup, EachSupportedLocaleGetsTheClassWhoseCodeIsItsOwn)
{
    for (const Locale& locale : supportedTextLocales()) {
        const auto localizations = lookupAppLocalizations(locale);
        EXPECT_EQ(localizations->canonicalLocale(), locale.toString());
        EXPECT_TRUE(AppLocalizations::delegate.isSupported(locale)) << locale.toString().toStdString();
    }
    QStringList codes;
    for (const Locale& locale : supportedTextLocales())
        codes.append(locale.toString());
    // Fixes both the set of locales and their order, so adding or moving a supported locale means
    // changing this string as well.
    EXPECT_EQ(codes.join(u' '),
              QStringLiteral("cs da de el en es fi fr hi hr hu id it ja ko ms nb nl pl pt pt_PT ro ru sk sv th "
                             "tr uk vi zh zh_Hant"));
}

TEST(AppLocalizationsLookup, VariantsAreChosenByExactScriptAndCountry)
{
    // The comparison is exact and case-sensitive: Hant selects the variant, while hant falls back
    // to plain zh, as does zh with the country TW but no script. An unknown country is no
    // obstacle, so de with DD still gets German. The older codes in and mo resolve to the classes
    // for id and ro.
    const std::vector<LookupCase> cases{
        {Locale::withScript("zh", "Hant"), typeid(AppLocalizationsZhHant), "zh_Hant"},
        {full("zh", "Hant", "TW"), typeid(AppLocalizationsZhHant), "zh_Hant"},
        {Locale::withCountry("zh", "TW"), typeid(AppLocalizationsZh), "zh"},
        {Locale::withCountry("zh", "HK"), typeid(AppLocalizationsZh), "zh"},
        {Locale::withCountry("zh", "MO"), typeid(AppLocalizationsZh), "zh"},
        {Locale::withScript("zh", "hant"), typeid(AppLocalizationsZh), "zh"},
        {Locale::withScript("zh", "Hans"), typeid(AppLocalizationsZh), "zh"},
        {Locale::withCountry("pt", "PT"), typeid(AppLocalizationsPtPt), "pt_PT"},
        {Locale::withCountry("pt", "pt"), typeid(AppLocalizationsPt), "pt"},
        {Locale::withCountry("pt", "BR"), typeid(AppLocalizationsPt), "pt"},
        {Locale::withCountry("pt", "AO"), typeid(AppLocalizationsPt), "pt"},
        {language("pt"), typeid(AppLocalizationsPt), "pt"},
        {Locale::withCountry("en", "GB"), typeid(AppLocalizationsEn), "en"},
        {language("in"), typeid(AppLocalizationsId), "id"},
        {language("mo"), typeid(AppLocalizationsRo), "ro"},
        {Locale::withCountry("de", "DD"), typeid(AppLocalizationsDe), "de"},
    };
    for (const LookupCase& testCase : cases) {
        const auto localizations = lookupAppLocalizations(testCase.locale);
        // typeid gives the dynamic class only for a reference to the polymorphic object. Applied
        // to the pointer it would name the pointer type, and every comparison would fail.
        const AppLocalizations& found = *localizations;
        EXPECT_EQ(typeid(found), testCase.expectedClass) << testCase.locale.toString().toStdString();
        EXPECT_EQ(localizations->canonicalLocale(), QString::fromLatin1(testCase.expectedCanonicalLocale));
    }
}

// Because of this inheritance, a text that a variant does not override is the one of its base
// language.
TEST(AppLocalizationsLookup, VariantClassesExtendTheirBaseLanguage)
{
    const auto portugal = lookupAppLocalizations(Locale::withCountry("pt", "PT"));
    const auto traditional = lookupAppLocalizations(Locale::withScript("zh", "Hant"));
    EXPECT_NE(dynamic_cast<const AppLocalizationsPt*>(portugal.get()), nullptr);
    EXPECT_NE(dynamic_cast<const AppLocalizationsZh*>(traditional.get()), nullptr);
}

TEST(AppLocalizationsLookup, OtherLanguagesAreRejectedWithTheToolkitMessage)
{
    // The second value is the code shown in the message, which can differ from the one passed in:
    // iw is reported as he and aam as aas. The code no is refused even though nb is supported, and
    // EN fails because case matters.
    const std::vector<std::pair<Locale, const char*>> cases{
        {language("no"), "no"}, {language("nn"), "nn"},   {language("he"), "he"},
        {language("iw"), "he"}, {language("aam"), "aas"}, {full("sr", "Latn", "RS"), "sr_Latn_RS"},
        {language("EN"), "EN"},
    };
    for (const auto& [locale, shown] : cases) {
        EXPECT_FALSE(AppLocalizations::delegate.isSupported(locale)) << shown;
        try {
            lookupAppLocalizations(locale);
            ADD_FAILURE() << "no error for " << shown;
        } catch (const UnsupportedLocaleError& error) {
            EXPECT_EQ(
                error.text(),
                QStringLiteral("AppLocalizations.delegate failed to load unsupported locale \"%1\". This is likely an "
                               "issue with the localizations generation tool. Please file an issue with a "
                               "reproducible sample app and the configuration of the text generation that was used.")
                    .arg(QString::fromLatin1(shown)));
            EXPECT_EQ(error.locale(), locale);
        }
    }
}

TEST(AppLocalizationsLookup, DelegateConsultsTheLanguageAloneAndLoadsAtOnce)
{
    // Script and country play no part in this answer, so even de with Cyrl and XX is supported.
    EXPECT_TRUE(AppLocalizations::delegate.isSupported(full("de", "Cyrl", "XX")));
    EXPECT_TRUE(AppLocalizations::delegate.isSupported(Locale::withScript("zh", "hant")));
    // The loaded texts can be used directly, with nothing to wait for, and country matters again
    // here: pt with PT yields the variant class.
    const auto loaded = AppLocalizations::delegate.load(Locale::withCountry("pt", "PT"));
    const AppLocalizations& found = *loaded;
    EXPECT_EQ(typeid(found), typeid(AppLocalizationsPtPt));
    EXPECT_FALSE(AppLocalizations::delegate.shouldReload(AppLocalizations::delegate));
}

} // namespace
