#pragma once

#include "app/channels/contracts/audio_permission_contracts.h"
#include "engine/method_channel.h"

namespace kelmora {

// The permissions, their settings panes and the relaunch over kelmora/audio_permissions; each
// operation is one call of the host method of the same name. Host errors are their
// ExternalCapabilityFailure; a status that is not one of the four names (or no answer) is
// "audio_permission_status_missing", an authorisation answer that is no boolean
// "audio_permission_result_missing".
class HostAudioPermissionsAdapter final : public AudioPermissions {
public:
    explicit HostAudioPermissionsAdapter(engine::Messenger& messenger);

    QCoro::Task<AudioPermissionStatus> microphoneStatus() override;
    QCoro::Task<AudioPermissionStatus> speechRecognitionStatus() override;
    QCoro::Task<bool> ensureMicrophoneAuthorized() override;
    QCoro::Task<bool> ensureSpeechRecognitionAuthorized() override;
    QCoro::Task<void> openMicrophoneSettings() override;
    QCoro::Task<void> openSpeechRecognitionSettings() override;
    QCoro::Task<void> openDictationSettings() override;
    QCoro::Task<void> openSoundInputSettings() override;
    // The host relaunches the application and ends this process.
    QCoro::Task<void> restartApplication() override;

private:
    QCoro::Task<AudioPermissionStatus> status(QString method);
    QCoro::Task<bool> authorization(QString method);
    QCoro::Task<void> call(QString method);

    engine::MethodChannel channel_;
};

} // namespace kelmora
