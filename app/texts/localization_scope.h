#pragma once

#include "app/texts/app_localizations.h"
#include "base/locale.h"

#include <QObject>

#include <memory>

namespace kelmora {

// Holds the AppLocalizations of the app's UI language for every widget below its host, as the
// UI toolkit's localisation scope does: the app shell creates one on its root widget with the
// learner's UI language; widgets read texts with AppLocalizations::of(this) and re-read them on
// localizationsChanged().
class LocalizationScope : public QObject {
    Q_OBJECT

public:
    // A child of `host`; loads the texts of the app locale at once.
    LocalizationScope(const Locale& appLocale, QObject* host);

    // Resolves the locale against supportedTextLocales() and loads its texts when the resolved
    // locale differs from the current one.
    void setAppLocale(const Locale& appLocale);

    // The supported locale the app locale resolved to.
    const Locale& locale() const noexcept { return locale_; }
    std::shared_ptr<const AppLocalizations> localizations() const { return localizations_; }

    // The scope of the context itself or of its nearest ancestor; nullptr when there is none.
    static const LocalizationScope* nearest(const QObject* context);

    // The toolkit's resolution: the supported locale equal to the app locale, else the one with
    // its language and script, else with its language and country, else with its language,
    // else the first supported locale.
    static Locale resolve(const Locale& appLocale);

Q_SIGNALS:
    void localizationsChanged();

private:
    Locale locale_;
    std::shared_ptr<const AppLocalizations> localizations_;
};

} // namespace kelmora
