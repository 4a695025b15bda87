/*
 * Answers each call by its method name. Status queries and settings panes are answered within the
 * call, while a permission prompt or a relaunch has to wait for the platform and runs as a
 * detached coroutine. Such a coroutine takes its own shared pointer to the service and the reply
 * itself, so it can still answer after the bridge is destroyed. Permission checks read the status
 * first and prompt only when nothing has been decided yet.
 */
#include "host/audio_permissions/audio_permissions_bridge.h"

#include "base/detached_task.h"

namespace kelmora::host {

using platform::AudioPermission;
using platform::PermissionStatus;
using platform::SettingsPane;

namespace {

// These coroutines hold only the reply and the platform service: the bridge may be gone by the
// time the platform answers.

QCoro::Task<void> answerAfterPrompt(std::shared_ptr<platform::AudioPermissions> permissions, AudioPermission permission,
                                    engine::MethodReply reply)
{
    const PermissionStatus result = co_await permissions->request(permission);
    // Whatever the prompt ends with other than authorized answers false, so the caller gets a
    // plain yes or no and must query the status to learn the reason.
    reply.success(result == PermissionStatus::authorized);
}

QCoro::Task<void> relaunchThenTerminate(std::shared_ptr<platform::ApplicationRestarter> restarter, bool activates,
                                        engine::MethodReply reply, std::function<void()> afterFailure)
{
    // The optional reads the other way round from most: empty means the new instance was started,
    // a value describes why it was not.
    const std::optional<QString> failure = co_await restarter->relaunch(activates);
    if (failure) {
        // Runs before the error is answered, so what the callback restores is already in place
        // when the caller hears of the failure. An empty function is skipped, because calling one
        // would throw.
        if (afterFailure)
            afterFailure();
        reply.error(AudioPermissionsBridge::restartUnavailableCode, failure);
        co_return;
    }
    // The answer has to go out first: once terminate is called, this process may not get to send
    // anything more.
    reply.success();
    restarter->terminate();
}

} // namespace

AudioPermissionsBridge::AudioPermissionsBridge(engine::Messenger& messenger,
                                               std::shared_ptr<platform::AudioPermissions> permissions,
                                               std::shared_ptr<platform::SettingsPanes> settingsPanes,
                                               std::shared_ptr<platform::ApplicationRestarter> restarter)
    : permissions_(std::move(permissions))
    , settingsPanes_(std::move(settingsPanes))
    , restarter_(std::move(restarter))
    , channel_(messenger, channelName)
{
    // The handler captures this. The channel is the last member declared, so it is created after
    // the services the handler uses and destroyed before them.
    channel_.setHandler(
        [this](const engine::MethodCall& call, engine::MethodReply reply) { handle(call, std::move(reply)); });
}

QString AudioPermissionsBridge::toWire(PermissionStatus status)
{
    switch (status) {
    case PermissionStatus::notDetermined:
        return QStringLiteral("notDetermined");
    case PermissionStatus::denied:
        return QStringLiteral("denied");
    case PermissionStatus::authorized:
        return QStringLiteral("authorized");
    // Leaves the switch to share the return below with values outside the enumeration. Without a
    // default label, the compiler can still warn when a new enumerator is not handled here.
    case PermissionStatus::restricted:
        break;
    }
    return QStringLiteral("restricted");
}

void AudioPermissionsBridge::handle(const engine::MethodCall& call, engine::MethodReply reply)
{
    const QString& method = call.method;
    if (method == channels::audio_permissions::ensureMicrophoneAuthorized)
        ensureAuthorized(AudioPermission::microphone, std::move(reply));
    else if (method == channels::audio_permissions::ensureSpeechRecognitionAuthorized)
        ensureAuthorized(AudioPermission::speechRecognition, std::move(reply));
    else if (method == channels::audio_permissions::microphonePermissionStatus)
        reply.success(toWire(permissions_->status(AudioPermission::microphone)));
    else if (method == channels::audio_permissions::speechRecognitionPermissionStatus)
        reply.success(toWire(permissions_->status(AudioPermission::speechRecognition)));
    else if (method == channels::audio_permissions::openMicrophoneSettings)
        openSettings(*settingsPanes_, SettingsPane::microphonePrivacy, reply);
    else if (method == channels::audio_permissions::openSpeechRecognitionSettings)
        openSettings(*settingsPanes_, SettingsPane::speechRecognitionPrivacy, reply);
    else if (method == channels::audio_permissions::openDictationSettings)
        openSettings(*settingsPanes_, SettingsPane::dictation, reply);
    else if (method == channels::audio_permissions::openSoundInputSettings)
        openSettings(*settingsPanes_, SettingsPane::soundInput, reply);
    else if (method == channels::audio_permissions::restartApplication)
        restartApplication(restarter_, true, std::move(reply), {});
    else
        reply.notImplemented();
}

void AudioPermissionsBridge::ensureAuthorized(AudioPermission permission, engine::MethodReply reply)
{
    switch (permissions_->status(permission)) {
    case PermissionStatus::authorized:
        reply.success(true);
        return;
    case PermissionStatus::notDetermined:
        // The service pointer is copied and the reply moved into the coroutine, so nothing in it
        // refers back to this object.
        runDetached(answerAfterPrompt(permissions_, permission, std::move(reply)),
                    QStringLiteral("audio_permissions.ensure_authorized"));
        return;
    case PermissionStatus::denied:
    case PermissionStatus::restricted:
        break;
    }
    // A denied or restricted permission is not prompted for again; the caller can offer the
    // settings pane instead.
    reply.success(false);
}

void AudioPermissionsBridge::openSettings(platform::SettingsPanes& panes, SettingsPane pane,
                                          const engine::MethodReply& reply)
{
    if (panes.open(pane))
        reply.success();
    else
        reply.error(settingsUnavailableCode);
}

void AudioPermissionsBridge::restartApplication(const std::shared_ptr<platform::ApplicationRestarter>& restarter,
                                                bool activates, engine::MethodReply reply,
                                                std::function<void()> afterFailure)
{
    // The pointer passed by reference is copied into the coroutine's own parameter, so the caller
    // may release its restarter while the relaunch is under way.
    runDetached(relaunchThenTerminate(restarter, activates, std::move(reply), std::move(afterFailure)),
                QStringLiteral("audio_permissions.restart_application"));
}

} // namespace kelmora::host
