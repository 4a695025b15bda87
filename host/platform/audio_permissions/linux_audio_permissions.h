#pragma once

#include "host/platform/audio_permissions/audio_permissions.h"

namespace kelmora::platform {

// Linux grants no per-application microphone or speech recognition permission: both are always
// authorised and the learner is never asked.
class LinuxAudioPermissions final : public AudioPermissions {
public:
    PermissionStatus status(AudioPermission permission) const override;
    QCoro::Task<PermissionStatus> request(AudioPermission permission) override;
};

} // namespace kelmora::platform
