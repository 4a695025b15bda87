#pragma once

#include "host/platform/settings_panes/settings_panes.h"

#include <QProcessEnvironment>

namespace kelmora::platform {

// Opens the desktop's sound settings, the closest Linux equivalent of the microphone and sound
// input panes, and the desktop's software manager. Linux has no settings for speech recognition
// or dictation permission, so those panes cannot be opened. Programs are looked for at each open,
// so one installed meanwhile serves.
class LinuxSettingsPanes final : public SettingsPanes {
public:
    // `environment` supplies PATH (where the settings programs are looked for) and
    // XDG_CURRENT_DESKTOP (whose own program is preferred).
    explicit LinuxSettingsPanes(QProcessEnvironment environment = QProcessEnvironment::systemEnvironment());

    bool open(SettingsPane pane) override;

private:
    QProcessEnvironment environment_;
};

} // namespace kelmora::platform
