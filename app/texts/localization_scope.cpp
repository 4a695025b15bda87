#include "app/texts/localization_scope.h"

#include "app/texts/app_localizations_lookup.h"

namespace kelmora {

namespace {

const Locale* firstSupported(const std::function<bool(const Locale&)>& matches)
{
    for (const Locale& supported : supportedTextLocales()) {
        if (matches(supported))
            return &supported;
    }
    return nullptr;
}

} // namespace

LocalizationScope::LocalizationScope(const Locale& appLocale, QObject* host)
    : QObject(host)
    , locale_(resolve(appLocale))
    , localizations_(AppLocalizations::delegate.load(locale_))
{
}

void LocalizationScope::setAppLocale(const Locale& appLocale)
{
    const Locale resolved = resolve(appLocale);
    if (resolved == locale_)
        return;
    locale_ = resolved;
    localizations_ = AppLocalizations::delegate.load(locale_);
    Q_EMIT localizationsChanged();
}

const LocalizationScope* LocalizationScope::nearest(const QObject* context)
{
    for (const QObject* object = context; object; object = object->parent()) {
        if (const auto* scope = qobject_cast<const LocalizationScope*>(object))
            return scope;
        for (const QObject* child : object->children()) {
            // A scope is never a widget: skipping widgets spares a cast for every row of a long list.
            if (child->isWidgetType())
                continue;
            if (const auto* scope = qobject_cast<const LocalizationScope*>(child))
                return scope;
        }
    }
    return nullptr;
}

Locale LocalizationScope::resolve(const Locale& appLocale)
{
    const QString& language = appLocale.languageCode();
    const auto sameLanguage = [&](const Locale& supported) { return supported.languageCode() == language; };
    const Locale* match = firstSupported([&](const Locale& supported) { return supported == appLocale; });
    if (!match && appLocale.scriptCode()) {
        match = firstSupported([&](const Locale& supported) {
            return sameLanguage(supported) && supported.scriptCode() == appLocale.scriptCode();
        });
    }
    if (!match && appLocale.countryCode()) {
        match = firstSupported([&](const Locale& supported) {
            return sameLanguage(supported) && supported.countryCode() == appLocale.countryCode();
        });
    }
    if (!match)
        match = firstSupported(sameLanguage);
    return match ? *match : supportedTextLocales().first();
}

} // namespace kelmora
