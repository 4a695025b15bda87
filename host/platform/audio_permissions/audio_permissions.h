#pragma once

#include <QCoro/QCoroTask>

namespace kelmora::platform {

// The two permissions that speech input needs.
enum class AudioPermission { microphone, speechRecognition };

// The platform's authorisation status of one permission. A platform may report values beyond
// these; callers treat any other value as restricted.
enum class PermissionStatus { notDetermined, restricted, denied, authorized };

// The platform's microphone and speech recognition authorisation.
class AudioPermissions {
public:
    virtual ~AudioPermissions() = default;

    // The current status; never asks the learner.
    virtual PermissionStatus status(AudioPermission permission) const = 0;

    // Asks the learner for the permission (meaningful only while its status is not determined);
    // completes with the resulting status, on the main thread.
    virtual QCoro::Task<PermissionStatus> request(AudioPermission permission) = 0;
};

} // namespace kelmora::platform
