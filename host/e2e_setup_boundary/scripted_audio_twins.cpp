/*
 * Answers the audio permission, microphone and speech recognition channels from a scripted
 * adapter. Each twin holds the adapter weakly and locks it for every call, answering "not
 * implemented" once it is gone. A successful start replies first and sends its one event on a
 * later turn of the event loop. A relaunch first records its recovery through the file work queue
 * and only then restarts the application.
 */
#include "host/e2e_setup_boundary/scripted_audio_twins.h"

#include "base/detached_task.h"
#include "base/file_work_queue.h"
#include "host/audio_permissions/audio_permissions_bridge.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace kelmora::host {
namespace {

// Runs `work` on a later turn of the event loop, after the current call has been answered.
void afterThisTurn(QString context, std::function<void()> work)
{
    // The application object is the context, so the work runs on its thread and is dropped if that
    // object is destroyed first.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [context = std::move(context), work = std::move(work)] { runGuarded(context, work); }, Qt::QueuedConnection);
}

// The one number is sent as both level and peak: 0.0 or 0.1 for the two weak-signal profiles and
// 0.7 for every other.
double microphoneReadingOf(SetupE2EProfile profile)
{
    if (profile == SetupE2EProfile::microphoneNoSignal)
        return 0.0;
    if (profile == SetupE2EProfile::microphoneTooQuiet)
        return 0.1;
    return 0.7;
}

// A coroutine that outlives its caller, so the parts and the reply are taken by value and live on
// in its frame across the suspension.
QCoro::Task<void> recordThenRelaunch(ScriptedAudioPermissionsTwin::Parts parts, engine::MethodReply reply)
{
    // Copied out so that the closures below own what they use and do not refer to the coroutine's
    // frame.
    const std::shared_ptr<SetupE2EDebugState> debugState = parts.debugState;
    const CommandLine commandLine = parts.commandLine;
    std::function<void()> record
        = [debugState, commandLine] { debugState->recordPermissionRecoveryRestart(commandLine); };
    // Awaited before the restart, so that the new process can find the record when it starts. A
    // restart begun earlier would race with the write.
    co_await runFileWork(debugState->path(), std::move(record));
    // A failed relaunch leaves no recovery behind for a later, ordinary launch.
    auto forget = [debugState] {
        std::function<void()> work = [debugState] { debugState->forgetPermissionRecoveryRestart(); };
        // Queued under the same path as the record, as both work on the same debug state file.
        runDetached(runFileWork(debugState->path(), std::move(work)), QStringLiteral("e2e_permissions.forget"));
    };
    // The new instance is asked to activate unless this one was started with the background
    // switch.
    const bool activates = !commandLine.contains(switches::presentationBackground);
    AudioPermissionsBridge::restartApplication(parts.restarter, activates, std::move(reply), std::move(forget));
}

} // namespace

ScriptedAudioPermissionsTwin::ScriptedAudioPermissionsTwin(engine::Messenger& messenger, Parts parts)
    : parts_(std::move(parts))
    , channel_(messenger, channels::audio_permissions::channel)
{
    // The handler keeps a raw pointer to the twin, so the twin must not go away while the channel
    // can still call it. As the last member, channel_ is destroyed first, while parts_ still
    // exists.
    channel_.setHandler([this](const engine::MethodCall& call, engine::MethodReply reply) { handle(call, reply); });
}

// The settings calls for the two permissions are answered without opening anything, while the
// dictation and sound input calls go on to the settings panes that were passed in.
void ScriptedAudioPermissionsTwin::handle(const engine::MethodCall& call, engine::MethodReply reply)
{
    namespace names = channels::audio_permissions;
    // Locked once for the whole call, so the adapter cannot vanish between the choice of a branch
    // and its answer. Without it even a restart is answered "not implemented".
    const std::shared_ptr<SetupE2EBoundaryAdapter> adapter = parts_.adapter.lock();
    const QString& method = call.method;
    if (!adapter)
        reply.notImplemented();
    else if (method == names::ensureMicrophoneAuthorized)
        reply.success(adapter->microphoneAuthorized());
    else if (method == names::ensureSpeechRecognitionAuthorized)
        reply.success(adapter->speechRecognitionAuthorized());
    else if (method == names::microphonePermissionStatus)
        reply.success(adapter->microphonePermissionStatus());
    else if (method == names::speechRecognitionPermissionStatus)
        reply.success(adapter->speechRecognitionPermissionStatus());
    else if (method == names::openMicrophoneSettings || method == names::openSpeechRecognitionSettings)
        reply.success();
    else if (method == names::openDictationSettings)
        AudioPermissionsBridge::openSettings(*parts_.settingsPanes, platform::SettingsPane::dictation, reply);
    else if (method == names::openSoundInputSettings)
        AudioPermissionsBridge::openSettings(*parts_.settingsPanes, platform::SettingsPane::soundInput, reply);
    else if (method == names::restartApplication)
        restartApplication(std::move(reply));
    else
        reply.notImplemented();
}

void ScriptedAudioPermissionsTwin::restartApplication(engine::MethodReply reply)
{
    // The task gets its own copy of the parts and takes over the reply, so this call returns at
    // once and the answer comes from the task.
    runDetached(recordThenRelaunch(parts_, std::move(reply)), QStringLiteral("e2e_permissions.restart_application"));
}

ScriptedMicrophoneTwin::ScriptedMicrophoneTwin(engine::Messenger& messenger,
                                               const std::shared_ptr<SetupE2EBoundaryAdapter>& adapter)
    : adapter_(adapter)
    , levels_(messenger, channels::microphone::levels)
    , channel_(messenger, channels::microphone::channel)
{
    // This handler points into the adapter's event stream, so the adapter must live as long as the
    // stream can be listened to, although the twin keeps only a weak pointer to it.
    levels_.setStreamHandler(adapter->microphoneEvents().handler());
    channel_.setHandler([this](const engine::MethodCall& call, const engine::MethodReply& reply) {
        // Hides the constructor's parameter on purpose of ownership: the handler captures only the
        // twin, so it does not keep the adapter alive.
        const std::shared_ptr<SetupE2EBoundaryAdapter> adapter = adapter_.lock();
        if (!adapter) {
            reply.notImplemented();
        } else if (call.method == channels::microphone::start) {
            // Asking counts as a start attempt in the adapter, so it is done exactly once per
            // call. A second question would use up the failure of a profile that fails only once.
            if (const std::optional<QString> code = adapter->microphoneStartErrorCode()) {
                reply.error(*code);
                return;
            }
            reply.success();
            // Worked out while the adapter is locked; the queued work carries just the number and
            // a weak pointer, and sends nothing if the adapter is gone by then.
            const double reading = microphoneReadingOf(adapter->profile());
            afterThisTurn(QStringLiteral("e2e_microphone.reading"), [weak = adapter_, reading] {
                if (const std::shared_ptr<SetupE2EBoundaryAdapter> self = weak.lock())
                    self->microphoneEvents().send(
                        engine::ChannelMap{{QStringLiteral("level"), reading}, {QStringLiteral("peak"), reading}});
            });
        } else if (call.method == channels::microphone::stop) {
            reply.success();
        } else {
            reply.notImplemented();
        }
    });
}

ScriptedSpeechRecognitionTwin::ScriptedSpeechRecognitionTwin(engine::Messenger& messenger,
                                                             const std::shared_ptr<SetupE2EBoundaryAdapter>& adapter)
    : adapter_(adapter)
    , updates_(messenger, channels::speech_recognition::updates)
    , channel_(messenger, channels::speech_recognition::channel)
{
    // As with the microphone levels, the handler points into the adapter and does not own it.
    updates_.setStreamHandler(adapter->speechEvents().handler());
    channel_.setHandler([this](const engine::MethodCall& call, const engine::MethodReply& reply) {
        const std::shared_ptr<SetupE2EBoundaryAdapter> adapter = adapter_.lock();
        const QString& method = call.method;
        if (!adapter) {
            reply.notImplemented();
        } else if (method == channels::speech_recognition::start) {
            // Counts a speech start, separately from the microphone starts.
            if (const std::optional<QString> code = adapter->speechStartErrorCode()) {
                reply.error(*code);
                return;
            }
            reply.success();
            // The transcript is fetched when the work runs, not when it is queued, so the adapter
            // is locked again there.
            afterThisTurn(QStringLiteral("e2e_speech.update"), [weak = adapter_] {
                if (const std::shared_ptr<SetupE2EBoundaryAdapter> self = weak.lock())
                    self->speechEvents().send(engine::ChannelMap{
                        {QStringLiteral("transcript"), self->speechTranscript()},
                        {QStringLiteral("elapsedMilliseconds"), 1000},
                        {QStringLiteral("level"), 0.7},
                        {QStringLiteral("peak"), 0.7},
                    });
            });
        } else if (method == channels::speech_recognition::stop) {
            // For this profile and the next the start succeeds and sends its update; the scripted
            // failure comes only with the stop.
            if (adapter->profile() == SetupE2EProfile::speechNoSpeech) {
                reply.error(noSpeechCode);
                return;
            }
            if (adapter->profile() == SetupE2EProfile::speechStopNativeError) {
                reply.error(stopNativeErrorCode);
                return;
            }
            // Repeats the transcript, elapsed time and peak of the update that followed the start,
            // so both tell the same story.
            const engine::ChannelValue answer = engine::ChannelMap{
                {QStringLiteral("transcript"), adapter->speechTranscript()},
                {QStringLiteral("elapsedMilliseconds"), 1000},
                {QStringLiteral("peak"), 0.7},
            };
            // Waiting needs both this profile and a gate path; the same profile without a gate is
            // answered at once. hold takes over the reply and answers it later, or with an error
            // if the gate cannot be watched.
            if (adapter->profile() == SetupE2EProfile::speechConversationTranscriptDeferred && adapter->gatePath())
                adapter->hold(answer, reply);
            else
                reply.success(answer);
        } else if (method == channels::speech_recognition::cancel) {
            adapter->stopSnapshots();
            reply.success();
        } else {
            reply.notImplemented();
        }
    });
}

} // namespace kelmora::host
