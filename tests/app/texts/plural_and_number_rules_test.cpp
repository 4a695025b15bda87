#include "app/texts/app_localizations_lookup.h"
#include "app/texts/decimal_format.h"
#include "app/texts/plural_rules.h"

#include "tests/app/texts/qstring_printer.h"

#include <gtest/gtest.h>

using namespace kelmora;

namespace {

using Category = PluralCategory;

struct LocaleRules {
    const char* locale;
    QList<Category> forms;        // the categories the locale's texts carry forms for
    const char* grouping;         // separator between thousands
    Category categoryOf0;
    Category categoryOf20;
};

// One row per supported locale.
const std::vector<LocaleRules> rules{
    {"cs", {Category::one, Category::few, Category::many, Category::other}, "\u00a0", Category::other, Category::other},
    {"da", {Category::one, Category::other}, ".", Category::other, Category::other},
    {"de", {Category::one, Category::other}, ".", Category::other, Category::other},
    {"el", {Category::one, Category::other}, ".", Category::other, Category::other},
    {"en", {Category::one, Category::other}, ",", Category::other, Category::other},
    {"es", {Category::one, Category::many, Category::other}, ".", Category::other, Category::other},
    {"fi", {Category::one, Category::other}, "\u00a0", Category::other, Category::other},
    {"fr", {Category::one, Category::many, Category::other}, "\u202f", Category::one, Category::other},
    {"hi", {Category::one, Category::other}, ",", Category::one, Category::other},
    {"hr", {Category::one, Category::few, Category::other}, ".", Category::other, Category::other},
    {"hu", {Category::one, Category::other}, "\u00a0", Category::other, Category::other},
    {"id", {Category::other}, ".", Category::other, Category::other},
    {"it", {Category::one, Category::other}, ".", Category::other, Category::other},
    {"ja", {Category::other}, ",", Category::other, Category::other},
    {"ko", {Category::other}, ",", Category::other, Category::other},
    {"ms", {Category::other}, ",", Category::other, Category::other},
    {"nb", {Category::one, Category::other}, "\u00a0", Category::other, Category::other},
    {"nl", {Category::one, Category::other}, ".", Category::other, Category::other},
    {"pl", {Category::one, Category::few, Category::many, Category::other}, "\u00a0", Category::many, Category::many},
    {"pt", {Category::one, Category::other}, ".", Category::one, Category::other},
    {"pt_PT", {Category::one, Category::other}, "\u00a0", Category::other, Category::other},
    {"ro", {Category::one, Category::few, Category::other}, ".", Category::few, Category::other},
    {"ru", {Category::one, Category::few, Category::many, Category::other}, "\u00a0", Category::many, Category::many},
    {"sk", {Category::one, Category::few, Category::many, Category::other}, "\u00a0", Category::other, Category::other},
    {"sv", {Category::one, Category::other}, "\u00a0", Category::other, Category::other},
    {"th", {Category::other}, ",", Category::other, Category::other},
    {"tr", {Category::one, Category::other}, ".", Category::other, Category::other},
    {"uk", {Category::one, Category::few, Category::many, Category::other}, "\u00a0", Category::many, Category::many},
    {"vi", {Category::other}, ".", Category::other, Category::other},
    {"zh", {Category::other}, ",", Category::other, Category::other},
    {"zh_Hant", {Category::other}, ",", Category::other, Category::other},
};

TEST(PluralAndNumberRules, TheTableCoversEverySupportedLocale)
{
    ASSERT_EQ(rules.size(), static_cast<size_t>(supportedTextLocales().size()));
    for (qsizetype i = 0; i < supportedTextLocales().size(); ++i)
        EXPECT_EQ(QString::fromLatin1(rules[i].locale), supportedTextLocales()[i].toString());
}

TEST(PluralAndNumberRules, CategoriesOfEachLocale)
{
    for (const LocaleRules& row : rules) {
        const PluralRules plural = PluralRules::forLocale(QString::fromLatin1(row.locale));
        SCOPED_TRACE(row.locale);
        for (const Category category : row.forms)
            EXPECT_TRUE(plural.categories().contains(category));
        EXPECT_EQ(plural.categoryOf(0), row.categoryOf0);
        EXPECT_EQ(plural.categoryOf(20), row.categoryOf20);
        EXPECT_EQ(plural.categoryOf(1), row.forms.contains(Category::one) ? Category::one : Category::other);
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
