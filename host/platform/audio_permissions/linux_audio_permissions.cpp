#include "host/platform/audio_permissions/linux_audio_permissions.h"

#include <QCoreApplication>
#include <QTimer>

namespace kelmora::platform {

PermissionStatus LinuxAudioPermissions::status(AudioPermission /*permission*/) const
{
    return PermissionStatus::authorized;
}

void LinuxAudioPermissions::request(AudioPermission permission, std::function<void(PermissionStatus)> done)
{
    QTimer::singleShot(0, QCoreApplication::instance(),
                       [done = std::move(done), result = status(permission)] { done(result); });
}

} // namespace kelmora::platform
