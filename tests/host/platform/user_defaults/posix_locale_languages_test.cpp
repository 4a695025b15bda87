/*
 * Checks two conversions with tables of cases: one POSIX locale name into a language tag, and a
 * set of environment variables into an ordered list of tags. The second has to choose as gettext
 * does, so its table concentrates on which variable wins and on when LANGUAGE counts. Names that
 * are no usable locale give no tag, and an environment without any gives an empty list.
 */
#include "host/platform/user_defaults/posix_locale_languages.h"

#include <gtest/gtest.h>

namespace kelmora::platform {
namespace {

struct LocaleCase {
    const char* locale;
    const char* tag; // empty: no tag
};

// Without this, GoogleTest would print the raw bytes of the struct, which here are mere pointers.
void PrintTo(const LocaleCase& c, std::ostream* out)
{
    *out << '"' << c.locale << '"';
}

class LocaleTagTest : public ::testing::TestWithParam<LocaleCase> { };

TEST_P(LocaleTagTest, BecomesALanguageTag)
{
    const auto& c = GetParam();
    const std::optional<QString> tag = languageTagOfPosixLocale(QString::fromLatin1(c.locale));
    // An empty tag in the table cannot be compared as text, because the function answers with no
    // value and not with an empty string.
    if (*c.tag == '\0')
        EXPECT_EQ(tag, std::nullopt);
    else
        EXPECT_EQ(tag, QString::fromLatin1(c.tag));
}

// The encoding after the dot is dropped, and a modifier counts only if it names a script, which
// then goes between language and region: sr_RS.UTF-8@latin becomes sr-Latn-RS, but de_DE@euro just
// de-DE. Letter case is normalised, and three-letter languages and three-digit regions are
// accepted. A hyphen as separator or a whole word such as english is refused. Cases are named by
// index, since test names may not contain dots or at signs.
INSTANTIATE_TEST_SUITE_P(Cases, LocaleTagTest,
                         ::testing::Values(LocaleCase{"pl_PL.UTF-8", "pl-PL"}, LocaleCase{"de_AT", "de-AT"},
                                           LocaleCase{"en", "en"}, LocaleCase{"sr_RS.UTF-8@latin", "sr-Latn-RS"},
                                           LocaleCase{"uz_UZ@cyrillic", "uz-Cyrl-UZ"},
                                           LocaleCase{"de_DE@euro", "de-DE"}, LocaleCase{"es_419", "es-419"},
                                           LocaleCase{"PT_br", "pt-BR"}, LocaleCase{"ast_ES.UTF-8", "ast-ES"},
                                           LocaleCase{"C", ""}, LocaleCase{"C.UTF-8", ""}, LocaleCase{"POSIX", ""},
                                           LocaleCase{"", ""}, LocaleCase{"english", ""}, LocaleCase{"pl-PL", ""},
                                           LocaleCase{"../../etc/passwd", ""}),
                         [](const auto& info) { return std::to_string(info.index); });

// The variables to set and the tags expected from them, the preferred one first.
struct EnvironmentCase {
    std::vector<std::pair<const char*, const char*>> variables;
    QStringList languages;
};

void PrintTo(const EnvironmentCase& c, std::ostream* out)
{
    for (const auto& [name, value] : c.variables)
        *out << name << "=" << value << " ";
}

class EnvironmentLanguagesTest : public ::testing::TestWithParam<EnvironmentCase> { };

TEST_P(EnvironmentLanguagesTest, FollowsGettextsChoice)
{
    // Starts empty, so the locale of the machine running the tests plays no part.
    QProcessEnvironment environment;
    for (const auto& [name, value] : GetParam().variables)
        environment.insert(QString::fromLatin1(name), QString::fromLatin1(value));
    EXPECT_EQ(languagesOfEnvironment(environment), GetParam().languages);
}

// An LC_ALL that is set but empty counts as not set, so LANG decides. In "de::de:bogus-entry!" the
// empty, repeated and malformed entries fall away and a single de remains. A LANGUAGE of colons
// alone has no usable entry, and the locale's own language returns. LANGUAGE without any locale
// gives nothing, just as under C.
INSTANTIATE_TEST_SUITE_P(
    Cases, EnvironmentLanguagesTest,
    ::testing::Values(EnvironmentCase{{}, {}}, EnvironmentCase{{{"LANG", "pl_PL.UTF-8"}}, {"pl-PL"}},
                      // LC_ALL wins over LC_MESSAGES, which wins over LANG.
                      EnvironmentCase{{{"LANG", "pl_PL.UTF-8"}, {"LC_MESSAGES", "de_AT.UTF-8"}}, {"de-AT"}},
                      EnvironmentCase{{{"LANG", "pl_PL"}, {"LC_MESSAGES", "de_AT"}, {"LC_ALL", "fr_CA"}}, {"fr-CA"}},
                      EnvironmentCase{{{"LANG", "pl_PL"}, {"LC_ALL", ""}}, {"pl-PL"}},
                      // LANGUAGE lists the languages in order and replaces the locale's own.
                      EnvironmentCase{{{"LANG", "en_US.UTF-8"}, {"LANGUAGE", "pt_BR:pt:en_GB"}},
                                      {"pt-BR", "pt", "en-GB"}},
                      EnvironmentCase{{{"LANG", "en_US.UTF-8"}, {"LANGUAGE", "de::de:bogus-entry!"}}, {"de"}},
                      EnvironmentCase{{{"LANG", "en_US.UTF-8"}, {"LANGUAGE", ":::"}}, {"en-US"}},
                      // Under the C locale gettext ignores LANGUAGE.
                      EnvironmentCase{{{"LANG", "C"}, {"LANGUAGE", "pl"}}, {}},
                      EnvironmentCase{{{"LANGUAGE", "pl"}}, {}}),
    [](const auto& info) { return std::to_string(info.index); });

} // namespace
} // namespace kelmora::platform
