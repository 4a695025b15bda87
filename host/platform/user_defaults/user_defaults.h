#pragma once

#include <QCoro/QCoroTask>
#include <QStringList>

#include <optional>

namespace kelmora::platform {

// The two places the languages of the user interface are kept: the system-wide list and the
// application's own setting, which takes precedence from the next start.
class UserDefaults {
public:
    virtual ~UserDefaults() = default;

    // The system-wide preferred languages as language tags, in order; [] when there are none.
    virtual QStringList systemLanguages() const = 0;

    // The languages the application saved, or none when it saved none (or the saved value cannot
    // be read). Never fails.
    virtual QCoro::Task<std::optional<QStringList>> applicationLanguages() = 0;

    // Saves the application's own languages; reads that follow see them. Throws kelmora::Error
    // when they could not be kept.
    virtual QCoro::Task<> saveApplicationLanguages(QStringList languages) = 0;
};

} // namespace kelmora::platform
