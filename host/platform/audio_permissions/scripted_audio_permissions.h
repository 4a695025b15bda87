#pragma once

#include "base/shared_completion.h"
#include "host/platform/audio_permissions/audio_permissions.h"

#include <map>
#include <vector>

namespace kelmora::platform {

// Audio permissions under a test's control: it sets each status, sees every prompt and decides
// when and how a prompt ends.
class ScriptedAudioPermissions final : public AudioPermissions {
public:
    PermissionStatus status(AudioPermission permission) const override;
    QCoro::Task<PermissionStatus> request(AudioPermission permission) override;

    void setStatus(AudioPermission permission, PermissionStatus status);
    // Prompts shown so far for the permission, answered or not.
    int promptCount(AudioPermission permission) const;
    // Prompts still waiting for the learner.
    int pendingPromptCount(AudioPermission permission) const;
    // The learner's choice: the status becomes `result` and every waiting prompt ends with it.
    void answerPrompts(AudioPermission permission, PermissionStatus result);

private:
    std::map<AudioPermission, PermissionStatus> statuses_;
    std::map<AudioPermission, int> promptCounts_;
    std::map<AudioPermission, std::vector<SharedCompletion<PermissionStatus>>> pending_;
};

} // namespace kelmora::platform
