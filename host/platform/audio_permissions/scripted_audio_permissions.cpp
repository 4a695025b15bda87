#include "host/platform/audio_permissions/scripted_audio_permissions.h"

namespace kelmora::platform {

PermissionStatus ScriptedAudioPermissions::status(AudioPermission permission) const
{
    const auto found = statuses_.find(permission);
    return found == statuses_.end() ? PermissionStatus::notDetermined : found->second;
}

void ScriptedAudioPermissions::request(AudioPermission permission, std::function<void(PermissionStatus)> done)
{
    ++promptCounts_[permission];
    pending_[permission].push_back(std::move(done));
}

void ScriptedAudioPermissions::setStatus(AudioPermission permission, PermissionStatus status)
{
    statuses_[permission] = status;
}

int ScriptedAudioPermissions::promptCount(AudioPermission permission) const
{
    const auto found = promptCounts_.find(permission);
    return found == promptCounts_.end() ? 0 : found->second;
}

int ScriptedAudioPermissions::pendingPromptCount(AudioPermission permission) const
{
    const auto found = pending_.find(permission);
    return found == pending_.end() ? 0 : static_cast<int>(found->second.size());
}

void ScriptedAudioPermissions::answerPrompts(AudioPermission permission, PermissionStatus result)
{
    statuses_[permission] = result;
    auto waiting = std::move(pending_[permission]);
    pending_[permission].clear();
    for (auto& done : waiting)
        done(result);
}

} // namespace kelmora::platform
