#pragma once

#include "app/channels/contracts/audio_permission_status.h"

#include <QCoro/QCoroTask>

namespace kelmora {

// The permissions' current status, read without prompting the user.
class AudioPermissionStatusReader {
public:
    virtual ~AudioPermissionStatusReader() = default;
    virtual QCoro::Task<AudioPermissionStatus> microphoneStatus() = 0;
    virtual QCoro::Task<AudioPermissionStatus> speechRecognitionStatus() = 0;
};

// The system settings panes where the learner grants what is missing; each completes once
// its pane is open.
class AudioReadinessSettings {
public:
    virtual ~AudioReadinessSettings() = default;
    virtual QCoro::Task<void> openMicrophoneSettings() = 0;
    virtual QCoro::Task<void> openSpeechRecognitionSettings() = 0;
    virtual QCoro::Task<void> openDictationSettings() = 0;
    virtual QCoro::Task<void> openSoundInputSettings() = 0;
};

// Relaunches the application; the running instance ends.
class ApplicationRestarter {
public:
    virtual ~ApplicationRestarter() = default;
    virtual QCoro::Task<void> restartApplication() = 0;
};

// Authorisation requests; each prompts the user while the permission is not determined yet
// and completes with whether it is granted.
class AudioAuthorization {
public:
    virtual ~AudioAuthorization() = default;
    virtual QCoro::Task<bool> ensureMicrophoneAuthorized() = 0;
    virtual QCoro::Task<bool> ensureSpeechRecognitionAuthorized() = 0;
};

// Everything the host offers about audio permissions; one adapter implements it all.
class AudioPermissions : public AudioPermissionStatusReader,
                         public AudioReadinessSettings,
                         public ApplicationRestarter,
                         public AudioAuthorization { };

} // namespace kelmora
