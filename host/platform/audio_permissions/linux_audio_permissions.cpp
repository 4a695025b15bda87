#include "host/platform/audio_permissions/linux_audio_permissions.h"

namespace kelmora::platform {

PermissionStatus LinuxAudioPermissions::status(AudioPermission /*permission*/) const
{
    return PermissionStatus::authorized;
}

QCoro::Task<PermissionStatus> LinuxAudioPermissions::request(AudioPermission permission)
{
    co_return status(permission);
}

} // namespace kelmora::platform
