/*
 * Turns each permission operation into one host call through one of three private helpers, chosen
 * by the kind of answer expected: status() needs a text that names a status, authorization() needs
 * a boolean, and call() ignores what comes back. They share one channel and invokeCapability(). No
 * answer is kept, so a repeated question asks the host again.
 */
#include "app/channels/host_audio_permissions_adapter.h"

#include "app/channels/channel_failure_mapping.h"
#include "engine/channel_names.h"

namespace kelmora {

namespace names = channels::audio_permissions;

HostAudioPermissionsAdapter::HostAudioPermissionsAdapter(engine::Messenger& messenger)
    : channel_(messenger, names::channel)
{
}

QCoro::Task<AudioPermissionStatus> HostAudioPermissionsAdapter::microphoneStatus()
{
    return status(names::microphonePermissionStatus);
}

QCoro::Task<AudioPermissionStatus> HostAudioPermissionsAdapter::speechRecognitionStatus()
{
    return status(names::speechRecognitionPermissionStatus);
}

QCoro::Task<bool> HostAudioPermissionsAdapter::ensureMicrophoneAuthorized()
{
    return authorization(names::ensureMicrophoneAuthorized);
}

QCoro::Task<bool> HostAudioPermissionsAdapter::ensureSpeechRecognitionAuthorized()
{
    return authorization(names::ensureSpeechRecognitionAuthorized);
}

QCoro::Task<void> HostAudioPermissionsAdapter::openMicrophoneSettings()
{
    return call(names::openMicrophoneSettings);
}

QCoro::Task<void> HostAudioPermissionsAdapter::openSpeechRecognitionSettings()
{
    return call(names::openSpeechRecognitionSettings);
}

QCoro::Task<void> HostAudioPermissionsAdapter::openDictationSettings()
{
    return call(names::openDictationSettings);
}

QCoro::Task<void> HostAudioPermissionsAdapter::openSoundInputSettings()
{
    return call(names::openSoundInputSettings);
}

QCoro::Task<void> HostAudioPermissionsAdapter::restartApplication()
{
    return call(names::restartApplication);
}

// The method name is taken by value so that the coroutine frame owns it: the public methods return
// this task without awaiting it, and their own arguments are gone by the time the host answers.
QCoro::Task<AudioPermissionStatus> HostAudioPermissionsAdapter::status(QString method)
{
    const engine::ChannelValue answer = co_await invokeCapability(channel_, std::move(method));
    // The view may point into a temporary string, so it must not be kept beyond this expression.
    const std::optional<AudioPermissionStatus> status
        = answer.isString() ? memberNamed<AudioPermissionStatus>(QStringView(answer.toString())) : std::nullopt;
    if (!status)
        throw ExternalCapabilityFailure(LibraryFailureCode::audioPermissionStatusMissing);
    co_return *status;
}

QCoro::Task<bool> HostAudioPermissionsAdapter::authorization(QString method)
{
    const engine::ChannelValue answer = co_await invokeCapability(channel_, std::move(method));
    // A plain false is a regular answer and goes back to the caller; only an answer of another
    // kind throws.
    if (!answer.isBool())
        throw ExternalCapabilityFailure(LibraryFailureCode::audioPermissionResultMissing);
    co_return answer.toBool();
}

QCoro::Task<void> HostAudioPermissionsAdapter::call(QString method)
{
    co_await invokeCapability(channel_, std::move(method));
}

} // namespace kelmora
