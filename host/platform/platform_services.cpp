#include "host/platform/platform_services.h"

#include "host/platform/accessibility/qt_accessibility_hooks.h"
#include "host/platform/application_info/build_application_info.h"
#include "host/platform/application_restarter/linux_application_restarter.h"
#include "host/platform/audio_permissions/linux_audio_permissions.h"
#include "host/platform/platform_identifier/linux_machine_id_source.h"
#include "host/platform/settings_panes/linux_settings_panes.h"
#include "host/platform/user_defaults/linux_user_defaults.h"

namespace kelmora::platform {

PlatformServices linuxPlatformServices()
{
    return PlatformServices{
        .audioPermissions = std::make_shared<LinuxAudioPermissions>(),
        .settingsPanes = std::make_shared<LinuxSettingsPanes>(),
        .applicationRestarter = std::make_shared<LinuxApplicationRestarter>(),
        .platformIdentifier = std::make_shared<LinuxMachineIdSource>(),
        .applicationInfo = std::make_shared<BuildApplicationInfo>(),
        .userDefaults = std::make_shared<LinuxUserDefaults>(),
        .accessibilityHooks = std::make_shared<QtAccessibilityHooks>(),
    };
}

} // namespace kelmora::platform
