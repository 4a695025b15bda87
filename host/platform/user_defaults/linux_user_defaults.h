#pragma once

#include "host/platform/user_defaults/user_defaults.h"

#include <QProcessEnvironment>

namespace kelmora::platform {

// The system languages from the environment's locale variables; the application's own
// languages in a JSON file under the XDG configuration folder, read and replaced whole off the
// UI thread, one file operation after another.
class LinuxUserDefaults final : public UserDefaults {
public:
    // `settingsPath` empty means there is nowhere to keep a setting: nothing is read and saving fails.
    LinuxUserDefaults(QProcessEnvironment environment, QString settingsPath);
    // The process environment and `defaultSettingsPath()`.
    LinuxUserDefaults();

    // <XDG configuration folder>/Kelmora/user-defaults.json, or empty when the platform names no
    // absolute configuration folder (never a path in the current folder).
    static QString defaultSettingsPath();

    QStringList systemLanguages() const override;
    QCoro::Task<std::optional<QStringList>> applicationLanguages() override;
    QCoro::Task<> saveApplicationLanguages(QStringList languages) override;

private:
    QProcessEnvironment environment_;
    QString settingsPath_;
};

} // namespace kelmora::platform
