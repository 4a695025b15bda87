#include "app/texts/app_localizations_lookup.h"
#include "app/texts/decimal_format.h"
#include "app/texts/plural_rules.h"
#include "tests/app/texts/locale_source_checks.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

using namespace kelmora;

namespace {

using Category = PluralCategory;

struct LocaleRules {
    const char* locale;
    const char* grouping; // separator between thousands
    Category categoryOf0;
    Category categoryOf20;
};

// One row per supported locale.
const std::vector<LocaleRules> rules{
    {"cs", "\u00a0", Category::other, Category::other},    {"da", ".", Category::other, Category::other},
    {"de", ".", Category::other, Category::other},         {"el", ".", Category::other, Category::other},
    {"en", ",", Category::other, Category::other},         {"es", ".", Category::other, Category::other},
    {"fi", "\u00a0", Category::other, Category::other},    {"fr", "\u202f", Category::one, Category::other},
    {"hi", ",", Category::one, Category::other},           {"hr", ".", Category::other, Category::other},
    {"hu", "\u00a0", Category::other, Category::other},    {"id", ".", Category::other, Category::other},
    {"it", ".", Category::other, Category::other},         {"ja", ",", Category::other, Category::other},
    {"ko", ",", Category::other, Category::other},         {"ms", ",", Category::other, Category::other},
    {"nb", "\u00a0", Category::other, Category::other},    {"nl", ".", Category::other, Category::other},
    {"pl", "\u00a0", Category::many, Category::many},      {"pt", ".", Category::one, Category::other},
    {"pt_PT", "\u00a0", Category::other, Category::other}, {"ro", ".", Category::few, Category::other},
    {"ru", "\u00a0", Category::many, Category::many},      {"sk", "\u00a0", Category::other, Category::other},
    {"sv", "\u00a0", Category::other, Category::other},    {"th", ",", Category::other, Category::other},
    {"tr", ".", Category::other, Category::other},         {"uk", "\u00a0", Category::many, Category::many},
    {"vi", ".", Category::other, Category::other},         {"zh", ",", Category::other, Category::other},
    {"zh_Hant", ",", Category::other, Category::other},
};

TEST(PluralAndNumberRules, TheTableCoversEverySupportedLocale)
{
    ASSERT_EQ(rules.size(), static_cast<size_t>(supportedTextLocales().size()));
    for (qsizetype i = 0; i < supportedTextLocales().size(); ++i)
        EXPECT_EQ(QString::fromLatin1(rules[i].locale), supportedTextLocales()[i].toString());
}

Category categoryNamed(const QString& form)
{
    const std::vector<std::pair<const char*, Category>> names{
        {"one", Category::one}, {"few", Category::few}, {"many", Category::many}, {"other", Category::other}};
    for (const auto& [name, category] : names) {
        if (form == QString::fromLatin1(name))
            return category;
    }
    ADD_FAILURE() << "no category " << form.toStdString();
    return Category::other;
}

TEST(PluralAndNumberRules, CategoriesOfEachLocale)
{
    for (const LocaleRules& row : rules) {
        const QString locale = QString::fromLatin1(row.locale);
        const PluralRules plural = PluralRules::forLocale(locale);
        SCOPED_TRACE(row.locale);
        // The forms the locale's texts carry are categories of its CLDR rule.
        const QStringList forms = kelmora::test::statedPluralForms(locale);
        for (const QString& form : forms)
            EXPECT_TRUE(plural.categories().contains(categoryNamed(form))) << form.toStdString();
        EXPECT_EQ(plural.categoryOf(0), row.categoryOf0);
        EXPECT_EQ(plural.categoryOf(20), row.categoryOf20);
        EXPECT_EQ(plural.categoryOf(1), forms.contains(u"one") ? Category::one : Category::other);
    }
}

TEST(PluralAndNumberRules, GroupingIsForcedWithEachLocalesSeparator)
{
    for (const LocaleRules& row : rules) {
        const QString locale = QString::fromLatin1(row.locale);
        const QString separator = QString::fromUtf8(row.grouping);
        SCOPED_TRACE(row.locale);
        EXPECT_EQ(formatGroupedDecimal(9000, locale), u'9' + separator + QStringLiteral("000"));
        EXPECT_EQ(formatGroupedDecimal(999, locale), QStringLiteral("999"));
        EXPECT_EQ(formatGroupedDecimal(0, locale), QStringLiteral("0"));
        const QString expectedMillions = locale == u"hi"
            ? QStringLiteral("1,23,45,678")
            : QStringLiteral("12") + separator + QStringLiteral("345") + separator + QStringLiteral("678");
        EXPECT_EQ(formatGroupedDecimal(12345678, locale), expectedMillions);
    }
}

TEST(PluralAndNumberRules, ExtremeValuesAreFormatted)
{
    EXPECT_EQ(formatGroupedDecimal(std::numeric_limits<qint64>::max(), QStringLiteral("en")),
              QStringLiteral("9,223,372,036,854,775,807"));
    EXPECT_EQ(formatGroupedDecimal(-9000, QStringLiteral("de")), QStringLiteral("-9.000"));
}

} // namespace
