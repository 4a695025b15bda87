#pragma once

#include "app/texts/app_localizations.h"
#include "base/errors.h"
#include "base/locale.h"

#include <QList>

#include <memory>

namespace kelmora {

// The 31 locales the app has texts for, in this order: cs, da, de, el, en, es, fi, fr, hi, hr,
// hu, id, it, ja, ko, ms, nb, nl, pl, pt, pt_PT, ro, ru, sk, sv, th, tr, uk, vi, zh, zh_Hant.
const QList<Locale>& supportedTextLocales();

// A new instance of the class serving the locale: zh with script "Hant" (exactly) is Traditional
// Chinese and any other zh Simplified; pt with country "PT" is European Portuguese and any other
// pt Brazilian; every other supported language has its one class. Deprecated codes count by their
// replacements ("in" is Indonesian). Throws UnsupportedLocaleError for any other language.
std::unique_ptr<AppLocalizations> lookupAppLocalizations(const Locale& locale);

// A language without texts was asked for; a programming error, since loaders check support first.
class UnsupportedLocaleError : public Error {
public:
    explicit UnsupportedLocaleError(const Locale& locale);
    const Locale& locale() const noexcept { return locale_; }

private:
    Locale locale_;
};

// Loads the instance of a locale for a LocalizationScope; its one object is AppLocalizations::delegate.
class AppLocalizationsDelegate {
public:
    // Whether the language has texts; script and country are not consulted.
    bool isSupported(const Locale& locale) const;
    // The instance, at once: the texts are compiled into the library.
    std::unique_ptr<AppLocalizations> load(const Locale& locale) const;
    // An unchanged locale never needs its texts again.
    bool shouldReload(const AppLocalizationsDelegate& old) const;

private:
    friend class AppLocalizations;
    constexpr AppLocalizationsDelegate() = default;
};

} // namespace kelmora
