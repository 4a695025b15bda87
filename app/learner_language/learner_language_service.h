#pragma once

#include "base/locale.h"

#include <QList>

#include <optional>

namespace kelmora {

// The learner's language: one of the user interface's 31 locales, and the language
// tutor texts are translated into and explanations are written in.
class LearnerLanguageService {
public:
    explicit LearnerLanguageService(Locale locale);

    const Locale& locale() const noexcept { return locale_; }

    // The 31 user-interface locales.
    static const QList<Locale>& supportedLocales();

    // The supported locale a requested locale stands for, else the first that a preferred
    // locale stands for, else English.
    static LearnerLanguageService select(const QList<Locale>& preferred,
                                         const std::optional<Locale>& requested = std::nullopt);
    static LearnerLanguageService fromPreferred(const QList<Locale>& preferred,
                                                const std::optional<Locale>& requestedLanguage = std::nullopt)
    {
        return select(preferred, requestedLanguage);
    }

    // A platform language tag such as "zh-Hant-TW" or "es_419" as a locale.
    static Locale localeFromTag(const QString& tag);

    bool operator==(const LearnerLanguageService& other) const = default;

private:
    Locale locale_;
};

} // namespace kelmora
