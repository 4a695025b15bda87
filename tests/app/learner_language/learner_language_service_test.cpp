/*
 * Pins how language tags become locales, how a preferred list and an optional request are reduced
 * to one supported locale, and how supported locales are named. Tags written as text go through
 * localeFromTag, so the selection and naming tests depend on the parsing that the tag table
 * checks. Two parameterized tables hold the selection and parsing cases, with a null pointer
 * marking an absent part. The remaining tests cover tag formatting, English and script names, and
 * the error for a locale that has no name.
 */
#include "app/learner_language/learner_language_names.h"
#include "app/learner_language/learner_language_service.h"
#include "base/errors.h"
#include "tests/support/locale_printer.h"

#include <gtest/gtest.h>

#include <vector>

namespace kelmora::test {

namespace {

Locale tag(const char* text)
{
    return LearnerLanguageService::localeFromTag(QString::fromUtf8(text));
}

QList<Locale> tags(const std::vector<const char*>& texts)
{
    QList<Locale> list;
    for (const char* text : texts)
        list.append(tag(text));
    return list;
}

// One selection row. The order of preferred matters, since the first entry with a supported match
// wins: for sr, pt-AO the unsupported sr is skipped and pt-AO gives pt_PT.
struct SelectCase {
    std::vector<const char*> preferred;
    const char* requested; // nullptr: none
    const char* expectedTag;
};

// GoogleTest finds this overload by argument type and uses it to show the row when a case fails,
// instead of raw bytes.
void PrintTo(const SelectCase& c, std::ostream* out)
{
    *out << "preferred [";
    for (const char* text : c.preferred)
        *out << text << ' ';
    *out << "] requested " << (c.requested ? c.requested : "none");
}

class SelectTest : public ::testing::TestWithParam<SelectCase> { };

TEST_P(SelectTest, ChoosesTheSupportedLocaleTheListStandsFor)
{
    const auto& c = GetParam();
    // A null request must become nullopt here, because building a QString from it would give an
    // empty tag, not an absent request.
    const auto requested = c.requested ? std::optional<Locale>(tag(c.requested)) : std::nullopt;
    const auto chosen = LearnerLanguageService::select(tags(c.preferred), requested);
    EXPECT_EQ(LearnerLanguageNames::tagOf(chosen.locale()), QString::fromUtf8(c.expectedTag));
    // The result has to be an entry of the supported list itself. For de-AT that is de, without
    // the country carried over.
    EXPECT_TRUE(LearnerLanguageService::supportedLocales().contains(chosen.locale()));
}

// Chinese rows show the order of evidence: zh-TW has no script, so the country leads to zh_Hant,
// while zh-Hans-TW stays zh. Portuguese splits by country: BR gives pt, while AO, LU and MZ give
// pt_PT.
INSTANTIATE_TEST_SUITE_P(
    Cases, SelectTest,
    ::testing::Values(SelectCase{{"de-AT", "fr"}, nullptr, "de"}, SelectCase{{"sr", "pt-AO"}, nullptr, "pt_PT"},
                      SelectCase{{"pt-BR"}, nullptr, "pt"}, SelectCase{{"pt-LU"}, nullptr, "pt_PT"},
                      SelectCase{{"zh-Hant-TW"}, nullptr, "zh_Hant"}, SelectCase{{"zh-TW"}, nullptr, "zh_Hant"},
                      SelectCase{{"zh-HK"}, nullptr, "zh_Hant"},
                      SelectCase{{"zh-Hans-TW"}, nullptr, "zh"}, // an explicit script wins over the country
                      SelectCase{{"zh-Hans-CN"}, nullptr, "zh"}, SelectCase{{"no"}, nullptr, "nb"},
                      SelectCase{{"nn-NO"}, nullptr, "nb"}, SelectCase{{"he"}, nullptr, "en"},
                      SelectCase{{"yue"}, nullptr, "en"}, SelectCase{{"sr-Latn-RS", "he", "ar"}, nullptr, "en"},
                      SelectCase{{}, nullptr, "en"}, SelectCase{{"fr-CA", "de"}, nullptr, "fr"},
                      SelectCase{{"in-ID"}, nullptr, "id"}, // deprecated code of Indonesian
                      SelectCase{{"mo"}, nullptr, "ro"}, // deprecated code of Moldavian
                      SelectCase{{}, "pt-BR", "pt"}, SelectCase{{}, "pt-MZ", "pt_PT"},
                      SelectCase{{"de"}, "ja-JP", "ja"}, // the requested locale comes first
                      SelectCase{{"de"}, "he", "de"}, // an unsupported request falls back to the list
                      SelectCase{{}, "he", "en"}));

// One parsing row with the parts expected after deprecated codes are replaced, so language and
// country may differ from the text in tag: iw-IL is expected as he with IL.
struct TagCase {
    const char* tag;
    const char* language;
    const char* script; // nullptr: none
    const char* country; // nullptr: none
};

void PrintTo(const TagCase& c, std::ostream* out)
{
    *out << c.tag;
}

class LocaleFromTagTest : public ::testing::TestWithParam<TagCase> { };

TEST_P(LocaleFromTagTest, SplitsAtDashesAndUnderscores)
{
    const auto& c = GetParam();
    // Keeps a missing script or country as nullopt, so that it is compared as absent and not as an
    // empty string.
    const auto optional
        = [](const char* text) { return text ? std::optional<QString>(QString::fromUtf8(text)) : std::nullopt; };
    EXPECT_EQ(tag(c.tag), Locale(QString::fromUtf8(c.language), optional(c.script), optional(c.country)));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LocaleFromTagTest,
    ::testing::Values(TagCase{"zh-Hant-TW", "zh", "Hant", "TW"}, TagCase{"es-419", "es", nullptr, "419"},
                      TagCase{"sr_Latn_RS", "sr", "Latn", "RS"}, TagCase{"de", "de", nullptr, nullptr},
                      TagCase{"en-US-GB", "en", nullptr, "GB"}, // a later country replaces an earlier one
                      TagCase{"de-DD", "de", nullptr, "DE"}, // deprecated region
                      TagCase{"iw-IL", "he", nullptr, "IL"}));

TEST(LearnerLanguageNamesTest, TagOfPrefersScriptOverCountry)
{
    // The country RS is dropped once a script is present; pt-PT below has no script and keeps its
    // country.
    EXPECT_EQ(LearnerLanguageNames::tagOf(tag("sr-Latn-RS")), QStringLiteral("sr_Latn"));
    EXPECT_EQ(LearnerLanguageNames::tagOf(tag("pt-PT")), QStringLiteral("pt_PT"));
    EXPECT_EQ(LearnerLanguageNames::tagOf(tag("de")), QStringLiteral("de"));
}

TEST(LearnerLanguageNamesTest, EverySupportedLocaleHasAnEnglishName)
{
    // englishName throws for a locale it has no name for, so a forgotten name ends this test with
    // an exception before the emptiness check.
    for (const Locale& locale : LearnerLanguageService::supportedLocales())
        EXPECT_FALSE(LearnerLanguageNames::englishName(locale).isEmpty()) << locale.toString().toStdString();
    // The loop would also pass on an empty list; the fixed size rules that out and must be updated
    // whenever a locale is added or removed.
    EXPECT_EQ(LearnerLanguageService::supportedLocales().size(), 31);
}

TEST(LearnerLanguageNamesTest, NamesLanguagesAndNonLatinScripts)
{
    EXPECT_EQ(LearnerLanguageNames::englishName(tag("en")), QStringLiteral("English"));
    // No value means a supported language without a script name, which differs from the StateError
    // an unsupported locale raises.
    EXPECT_EQ(LearnerLanguageNames::scriptName(tag("en")), std::nullopt);
    EXPECT_EQ(LearnerLanguageNames::englishName(tag("nb")), QStringLiteral("Norwegian Bokmål"));
    EXPECT_EQ(LearnerLanguageNames::englishName(tag("pt-PT")), QStringLiteral("European Portuguese"));
    EXPECT_EQ(LearnerLanguageNames::scriptName(tag("zh-Hant")), QStringLiteral("Traditional Chinese characters"));
    EXPECT_EQ(LearnerLanguageNames::scriptName(tag("ja")),
              QStringLiteral("Japanese script (kanji, hiragana and katakana)"));
}

TEST(LearnerLanguageNamesTest, UnsupportedLocaleHasNoName)
{
    try {
        LearnerLanguageNames::englishName(tag("sr-Latn-RS"));
        FAIL() << "expected a state error";
    } catch (const StateError& error) {
        // The message carries the short tag, so RS from the requested sr-Latn-RS does not appear
        // in it.
        EXPECT_EQ(error.message(), QStringLiteral("No model language name for sr_Latn"));
    }
    EXPECT_THROW(LearnerLanguageNames::scriptName(tag("he")), StateError);
}

} // namespace
} // namespace kelmora::test
