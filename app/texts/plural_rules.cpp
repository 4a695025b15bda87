#include "app/texts/plural_rules.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <unicode/numberformatter.h>
#include <unicode/plurrule.h>
#include <unicode/strenum.h>

namespace kelmora {

namespace {

PluralCategory categoryFromKeyword(const icu::UnicodeString& keyword)
{
    if (keyword == u"zero")
        return PluralCategory::zero;
    if (keyword == u"one")
        return PluralCategory::one;
    if (keyword == u"two")
        return PluralCategory::two;
    if (keyword == u"few")
        return PluralCategory::few;
    if (keyword == u"many")
        return PluralCategory::many;
    return PluralCategory::other;
}

// ICU's root rule (everything is "other") when ICU cannot build one: texts never fail.
std::shared_ptr<const icu::PluralRules> loadRules(const QString& canonicalLocale)
{
    UErrorCode status = U_ZERO_ERROR;
    const QByteArray id = canonicalLocale.toUtf8();
    std::shared_ptr<const icu::PluralRules> rules(icu::PluralRules::forLocale(icu::Locale(id.constData()), status));
    if (U_SUCCESS(status) && rules)
        return rules;
    status = U_ZERO_ERROR;
    return std::shared_ptr<const icu::PluralRules>(icu::PluralRules::forLocale(icu::Locale::getRoot(), status));
}

} // namespace

PluralRules::PluralRules(std::shared_ptr<const icu::PluralRules> rules)
    : rules_(std::move(rules))
{
}

PluralRules PluralRules::forLocale(const QString& canonicalLocale)
{
    // Building a rule parses CLDR data; instances are made per lookup, so rules are kept.
    static QMutex mutex;
    static QHash<QString, std::shared_ptr<const icu::PluralRules>> loaded;
    const QMutexLocker lock(&mutex);
    auto found = loaded.constFind(canonicalLocale);
    if (found == loaded.constEnd())
        found = loaded.insert(canonicalLocale, loadRules(canonicalLocale));
    return PluralRules(*found);
}

PluralCategory PluralRules::categoryOf(qint64 count) const
{
    if (!rules_)
        return PluralCategory::other;
    // A formatted number carries the exact integer operands; a double would round large counts.
    UErrorCode status = U_ZERO_ERROR;
    const auto formatted = icu::number::NumberFormatter::withLocale(icu::Locale::getRoot())
                               .grouping(UNUM_GROUPING_OFF)
                               .formatInt(count, status);
    const icu::UnicodeString keyword = rules_->select(formatted, status);
    return U_SUCCESS(status) ? categoryFromKeyword(keyword) : PluralCategory::other;
}

QList<PluralCategory> PluralRules::categories() const
{
    QList<PluralCategory> categories;
    UErrorCode status = U_ZERO_ERROR;
    if (rules_) {
        std::unique_ptr<icu::StringEnumeration> keywords(rules_->getKeywords(status));
        while (U_SUCCESS(status) && keywords) {
            const icu::UnicodeString* keyword = keywords->snext(status);
            if (!keyword)
                break;
            categories.append(categoryFromKeyword(*keyword));
        }
    }
    if (!categories.contains(PluralCategory::other))
        categories.append(PluralCategory::other);
    return categories;
}

} // namespace kelmora
