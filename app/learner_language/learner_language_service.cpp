#include "app/learner_language/learner_language_service.h"

#include "app/texts/app_localizations_lookup.h"

#include <QRegularExpression>
#include <QStringList>

namespace kelmora {

namespace {

// Countries whose Portuguese is the European one.
bool usesEuropeanPortuguese(const std::optional<QString>& country)
{
    static const QStringList countries{QStringLiteral("PT"), QStringLiteral("AO"), QStringLiteral("MZ"),
                                       QStringLiteral("CV"), QStringLiteral("GW"), QStringLiteral("ST"),
                                       QStringLiteral("TL"), QStringLiteral("MO"), QStringLiteral("GQ"),
                                       QStringLiteral("CH"), QStringLiteral("LU")};
    return country && countries.contains(*country);
}

bool writesTraditionalChinese(const Locale& locale)
{
    if (locale.scriptCode())
        return *locale.scriptCode() == u"Hant";
    static const QStringList countries{QStringLiteral("TW"), QStringLiteral("HK"), QStringLiteral("MO")};
    return locale.countryCode() && countries.contains(*locale.countryCode());
}

// The supported locales a locale may stand for, best first.
QList<Locale> candidates(const Locale& locale)
{
    const QString& language = locale.languageCode();
    if (language == u"pt") {
        if (usesEuropeanPortuguese(locale.countryCode()))
            return {Locale::withCountry(QStringLiteral("pt"), QStringLiteral("PT")), Locale(QStringLiteral("pt"))};
        return {Locale(QStringLiteral("pt"))};
    }
    if (language == u"zh") {
        if (writesTraditionalChinese(locale))
            return {Locale::withScript(QStringLiteral("zh"), QStringLiteral("Hant"))};
        return {Locale(QStringLiteral("zh"))};
    }
    if (language == u"nb" || language == u"no" || language == u"nn")
        return {Locale(QStringLiteral("nb"))};
    return {Locale(language)};
}

std::optional<Locale> firstSupportedCandidate(const Locale& locale)
{
    const auto& supported = LearnerLanguageService::supportedLocales();
    for (const Locale& candidate : candidates(locale)) {
        if (supported.contains(candidate))
            return candidate;
    }
    return std::nullopt;
}

} // namespace

LearnerLanguageService::LearnerLanguageService(Locale locale)
    : locale_(std::move(locale))
{
}

const QList<Locale>& LearnerLanguageService::supportedLocales()
{
    return supportedTextLocales();
}

LearnerLanguageService LearnerLanguageService::select(const QList<Locale>& preferred,
                                                      const std::optional<Locale>& requested)
{
    if (requested) {
        if (auto chosen = firstSupportedCandidate(*requested))
            return LearnerLanguageService(*chosen);
    }
    for (const Locale& locale : preferred) {
        if (auto chosen = firstSupportedCandidate(locale))
            return LearnerLanguageService(*chosen);
    }
    return LearnerLanguageService(Locale(QStringLiteral("en")));
}

Locale LearnerLanguageService::localeFromTag(const QString& tag)
{
    static const QRegularExpression separators(QStringLiteral("[_-]"));
    const QStringList parts = tag.split(separators);
    std::optional<QString> script;
    std::optional<QString> country;
    for (qsizetype index = 1; index < parts.size(); ++index) {
        if (parts[index].size() == 4)
            script = parts[index];
        else
            country = parts[index];
    }
    return Locale(parts.front(), script, country);
}

} // namespace kelmora
