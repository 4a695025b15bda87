#include "app/texts/app_localizations_lookup.h"

#include "app/texts/app_localizations_locales.h"

#include <QHash>

#include <functional>

namespace kelmora {

namespace {

using Factory = std::function<std::unique_ptr<AppLocalizations>()>;

template<typename Localizations>
Factory make()
{
    return [] { return std::make_unique<Localizations>(); };
}

// The class of each supported language; the two variants are chosen before this table.
const QHash<QString, Factory>& classesByLanguage()
{
    static const QHash<QString, Factory> classes{
        {QStringLiteral("cs"), make<AppLocalizationsCs>()}, {QStringLiteral("da"), make<AppLocalizationsDa>()},
        {QStringLiteral("de"), make<AppLocalizationsDe>()}, {QStringLiteral("el"), make<AppLocalizationsEl>()},
        {QStringLiteral("en"), make<AppLocalizationsEn>()}, {QStringLiteral("es"), make<AppLocalizationsEs>()},
        {QStringLiteral("fi"), make<AppLocalizationsFi>()}, {QStringLiteral("fr"), make<AppLocalizationsFr>()},
        {QStringLiteral("hi"), make<AppLocalizationsHi>()}, {QStringLiteral("hr"), make<AppLocalizationsHr>()},
        {QStringLiteral("hu"), make<AppLocalizationsHu>()}, {QStringLiteral("id"), make<AppLocalizationsId>()},
        {QStringLiteral("it"), make<AppLocalizationsIt>()}, {QStringLiteral("ja"), make<AppLocalizationsJa>()},
        {QStringLiteral("ko"), make<AppLocalizationsKo>()}, {QStringLiteral("ms"), make<AppLocalizationsMs>()},
        {QStringLiteral("nb"), make<AppLocalizationsNb>()}, {QStringLiteral("nl"), make<AppLocalizationsNl>()},
        {QStringLiteral("pl"), make<AppLocalizationsPl>()}, {QStringLiteral("pt"), make<AppLocalizationsPt>()},
        {QStringLiteral("ro"), make<AppLocalizationsRo>()}, {QStringLiteral("ru"), make<AppLocalizationsRu>()},
        {QStringLiteral("sk"), make<AppLocalizationsSk>()}, {QStringLiteral("sv"), make<AppLocalizationsSv>()},
        {QStringLiteral("th"), make<AppLocalizationsTh>()}, {QStringLiteral("tr"), make<AppLocalizationsTr>()},
        {QStringLiteral("uk"), make<AppLocalizationsUk>()}, {QStringLiteral("vi"), make<AppLocalizationsVi>()},
        {QStringLiteral("zh"), make<AppLocalizationsZh>()},
    };
    return classes;
}

QString unsupportedLocaleMessage(const Locale& locale)
{
    return QStringLiteral("AppLocalizations.delegate failed to load unsupported locale \"%1\". "
                          "This is likely an issue with the localizations generation tool. "
                          "Please file an issue with a reproducible sample app and the configuration "
                          "of the text generation that was used.")
        .arg(locale.toString());
}

} // namespace

const AppLocalizationsDelegate AppLocalizations::delegate;

const QList<Locale>& supportedTextLocales()
{
    static const QList<Locale> locales{
        Locale(QStringLiteral("cs")),
        Locale(QStringLiteral("da")),
        Locale(QStringLiteral("de")),
        Locale(QStringLiteral("el")),
        Locale(QStringLiteral("en")),
        Locale(QStringLiteral("es")),
        Locale(QStringLiteral("fi")),
        Locale(QStringLiteral("fr")),
        Locale(QStringLiteral("hi")),
        Locale(QStringLiteral("hr")),
        Locale(QStringLiteral("hu")),
        Locale(QStringLiteral("id")),
        Locale(QStringLiteral("it")),
        Locale(QStringLiteral("ja")),
        Locale(QStringLiteral("ko")),
        Locale(QStringLiteral("ms")),
        Locale(QStringLiteral("nb")),
        Locale(QStringLiteral("nl")),
        Locale(QStringLiteral("pl")),
        Locale(QStringLiteral("pt")),
        Locale::withCountry(QStringLiteral("pt"), QStringLiteral("PT")),
        Locale(QStringLiteral("ro")),
        Locale(QStringLiteral("ru")),
        Locale(QStringLiteral("sk")),
        Locale(QStringLiteral("sv")),
        Locale(QStringLiteral("th")),
        Locale(QStringLiteral("tr")),
        Locale(QStringLiteral("uk")),
        Locale(QStringLiteral("vi")),
        Locale(QStringLiteral("zh")),
        Locale::withScript(QStringLiteral("zh"), QStringLiteral("Hant")),
    };
    return locales;
}

std::unique_ptr<AppLocalizations> lookupAppLocalizations(const Locale& locale)
{
    const QString& language = locale.languageCode();
    if (language == u"zh" && locale.scriptCode() == QStringLiteral("Hant"))
        return std::make_unique<AppLocalizationsZhHant>();
    if (language == u"pt" && locale.countryCode() == QStringLiteral("PT"))
        return std::make_unique<AppLocalizationsPtPt>();
    const auto found = classesByLanguage().constFind(language);
    if (found == classesByLanguage().constEnd())
        throw UnsupportedLocaleError(locale);
    return (*found)();
}

UnsupportedLocaleError::UnsupportedLocaleError(const Locale& locale)
    : Error(unsupportedLocaleMessage(locale))
    , locale_(locale)
{
}

bool AppLocalizationsDelegate::isSupported(const Locale& locale) const
{
    return classesByLanguage().contains(locale.languageCode());
}

std::unique_ptr<AppLocalizations> AppLocalizationsDelegate::load(const Locale& locale) const
{
    return lookupAppLocalizations(locale);
}

bool AppLocalizationsDelegate::shouldReload(const AppLocalizationsDelegate&) const
{
    return false;
}

} // namespace kelmora
