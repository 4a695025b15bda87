#include "host/platform/audio_permissions/scripted_audio_permissions.h"

namespace kelmora::platform {

PermissionStatus ScriptedAudioPermissions::status(AudioPermission permission) const
{
    const auto found = statuses_.find(permission);
    return found == statuses_.end() ? PermissionStatus::notDetermined : found->second;
}

QCoro::Task<PermissionStatus> ScriptedAudioPermissions::request(AudioPermission permission)
{
    ++promptCounts_[permission];
    const SharedCompletion<PermissionStatus> choice;
    pending_[permission].push_back(choice);
    co_return co_await choice;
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
    for (auto& choice : waiting)
        choice.complete(result);
}

} // namespace kelmora::platform
