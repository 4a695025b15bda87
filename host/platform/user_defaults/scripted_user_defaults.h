#pragma once

#include "host/platform/user_defaults/user_defaults.h"

#include <QString>

namespace kelmora::platform {

// User defaults under a test's control: the system list and the saved list are plain values,
// and reading or saving fails while the test has set a failure.
class ScriptedUserDefaults final : public UserDefaults {
public:
    QStringList systemLanguages() const override;
    QCoro::Task<std::optional<QStringList>> applicationLanguages() override;
    QCoro::Task<> saveApplicationLanguages(QStringList languages) override;

    void setSystemLanguages(QStringList languages);
    void setApplicationLanguages(std::optional<QStringList> languages);
    // The reason the next saves fail with; none lets them succeed.
    void setSaveFailure(std::optional<QString> reason);
    // The reason the next reads of the saved list fail with; none lets them succeed.
    void setReadFailure(std::optional<QString> reason);
    const std::optional<QStringList>& savedApplicationLanguages() const { return applicationLanguages_; }

private:
    QStringList systemLanguages_;
    std::optional<QStringList> applicationLanguages_;
    std::optional<QString> saveFailure_;
    std::optional<QString> readFailure_;
};

} // namespace kelmora::platform
