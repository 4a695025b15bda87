#pragma once

#include <QString>

#include <optional>

namespace kelmora {

// A {language, script, country} locale, matched by its own codes: QLocale would turn
// languages it does not know into C and rewrite script case. Deprecated language and
// region subtags are replaced by their preferred values on construction, so two locales
// compare equal exactly when their canonical codes do. Codes keep the case they came in.
class Locale {
public:
    explicit Locale(const QString& languageCode, const std::optional<QString>& scriptCode = std::nullopt,
                    const std::optional<QString>& countryCode = std::nullopt);

    static Locale withCountry(const QString& languageCode, const QString& countryCode);
    static Locale withScript(const QString& languageCode, const QString& scriptCode);

    const QString& languageCode() const noexcept { return languageCode_; }
    const std::optional<QString>& scriptCode() const noexcept { return scriptCode_; }
    const std::optional<QString>& countryCode() const noexcept { return countryCode_; }

    // The codes joined by "_" (language, then script and country when present), for logs and test output.
    QString toString() const;

    bool operator==(const Locale& other) const = default;

private:
    QString languageCode_;
    std::optional<QString> scriptCode_;
    std::optional<QString> countryCode_;
};

} // namespace kelmora
