#pragma once

#include <QList>
#include <QString>

#include <unicode/uversion.h>

#include <memory>

U_NAMESPACE_BEGIN
class PluralRules;
U_NAMESPACE_END

namespace kelmora {

enum class PluralCategory { zero, one, two, few, many, other };

// The CLDR plural rule of one locale, read from ICU. The locale string is tried as it is
// ("pt_PT" has a rule of its own) and then by its language, as ICU falls back.
class PluralRules {
public:
    static PluralRules forLocale(const QString& canonicalLocale);

    // The category of a whole count; negative counts take the category of their magnitude.
    PluralCategory categoryOf(qint64 count) const;

    // Every category the locale's rule can give, `other` always among them.
    QList<PluralCategory> categories() const;

private:
    explicit PluralRules(std::shared_ptr<const icu::PluralRules> rules);

    std::shared_ptr<const icu::PluralRules> rules_;
};

} // namespace kelmora
