#pragma once

#include "base/clock.h"
#include "base/clock_timer.h"
#include "base/json.h"
#include "engine/channel_names.h"
#include "engine/host_event_channel.h"
#include "engine/host_method_channel.h"
#include "host/microphone/audio_input_lease.h"
#include "host/microphone/microphone_level_signal.h"
#include "host/platform/audio_capture/audio_capture.h"
#include "host/platform/audio_permissions/audio_permissions.h"
#include "host/platform/speech_recognizer/speech_recognizer.h"
#include "host/speech_recognition/recorded_audio_buffer.h"
#include "host/speech_recognition/speech_conflict_recovery_diagnostics.h"
#include "host/speech_recognition/speech_recognition_attempt_running.h"
#include "host/speech_recognition/speech_recognition_retry_coordinator.h"

#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace kelmora::host {

// What automated runs change in the bridge; all absent in ordinary runs.
struct SpeechRecognitionHooks {
    // Asked at every start that is not refused as already active: a code fails the start with
    // it, none simulates a recording without audio.
    std::function<std::optional<QString>()> controlledStartErrorCode{};
    // A second place for the conflict recovery file.
    std::optional<QString> controlledReceiptPath{};
    // Makes the runner of attempt 1 at stop and of the replays, in place of the recogniser.
    std::function<std::shared_ptr<SpeechRecognitionAttemptRunning>()> controlledAttemptRunner{};
    // The first stop of a dictation that ended without an error acts as a transient failure.
    bool forcedFirstAttemptFailure = false;
};

// Serves kelmora/speech_recognition ("start", "stop", "cancel") and
// kelmora/speech_recognition/updates: one dictation at a time records the default input, feeds
// it to the recogniser and keeps a copy for replays; updates (partial transcript, elapsed time,
// level, peak) go out every half second; "stop" answers the final transcript. A start that
// meets the recogniser's conflict code is tried once more after 1.0 s and recorded in the
// conflict recovery file; a stop whose recognition failed transiently replays the recording.
class SpeechRecognitionBridge : public std::enable_shared_from_this<SpeechRecognitionBridge> {
public:
    static constexpr channels::Name channelName = channels::speech_recognition::channel;
    static constexpr channels::Name updatesChannelName = channels::speech_recognition::updates;
    static inline const QString alreadyActiveCode = QStringLiteral("speech_recognition_already_active");
    static inline const QString invalidDialectCode = QStringLiteral("invalid_speech_dialect");
    static inline const QString permissionRequiredCode = QStringLiteral("speech_recognition_permission_required");
    static inline const QString microphonePermissionRequiredCode = QStringLiteral("microphone_permission_required");
    static inline const QString recognizerUnavailableCode = QStringLiteral("speech_recognizer_unavailable");
    static inline const QString inputBusyCode = QStringLiteral("audio_input_busy");
    static inline const QString invalidAudioFormatCode
        = QStringLiteral("microphone_native_error.invalid_audio_format.0");
    static inline const QString notActiveCode = QStringLiteral("speech_recognition_not_active");
    static inline const QString cancelledCode = QStringLiteral("speech_recognition_cancelled");
    // The recogniser's code for a start that collides with another recognition.
    static inline const QString conflictCode = QStringLiteral("speech_native_error.kAFAssistantErrorDomain.1100");
    static constexpr std::chrono::milliseconds updateInterval{500};
    static constexpr std::chrono::milliseconds stopWatchdogDelay{2000};
    static constexpr std::chrono::milliseconds conflictRestartDelay{1000};

    enum class State { idle, recording, stopping, completed };

    struct Services {
        std::shared_ptr<platform::AudioCapture> capture;
        std::shared_ptr<platform::SpeechRecognizer> recognizer;
        std::shared_ptr<platform::AudioPermissions> permissions;
        std::shared_ptr<AudioInputLease> lease;
        std::shared_ptr<Clock> clock;
    };

    // Makes the bridge and installs it on both channels.
    static std::shared_ptr<SpeechRecognitionBridge> create(engine::Messenger& messenger, Services services,
                                                           SpeechRecognitionHooks hooks);
    ~SpeechRecognitionBridge();

private:
    SpeechRecognitionBridge(engine::Messenger& messenger, Services services, SpeechRecognitionHooks hooks);

    void handle(const engine::MethodCall& call, engine::MethodReply reply);

    void start(const engine::ChannelValue& arguments, const engine::MethodReply& reply, bool allowingConflictRecovery);
    void simulateRecording(const engine::MethodReply& reply, bool allowingConflictRecovery);
    static QCoro::Task<void> awaitEngineStart(std::weak_ptr<SpeechRecognitionBridge> bridge,
                                              std::shared_ptr<platform::AudioCapture> capture, qint64 token,
                                              engine::ChannelValue arguments, engine::MethodReply reply,
                                              bool allowingConflictRecovery);
    void engineStarted(const std::optional<platform::NativeError>& failure, qint64 token,
                       const engine::ChannelValue& arguments, const engine::MethodReply& reply,
                       bool allowingConflictRecovery);
    void handleStartFailure(const QString& code, const engine::ChannelValue& arguments,
                            const engine::MethodReply& reply, bool allowingConflictRecovery);
    void restartAfterConflict(qint64 token, const engine::ChannelValue& arguments, const engine::MethodReply& reply);
    // Records the success of a conflict restart, if this start is one.
    void recordRestartSuccess(bool allowingConflictRecovery);
    QString conflictRecoveryKind() const;
    void recordConflictRecovery(const QString& kind, const QStringList& outcomes);

    void receive(qint64 token, const platform::SpeechRecognitionReport& report);
    void emitUpdate(qint64 token);
    qint64 elapsedMilliseconds() const;

    void stop(const engine::MethodReply& reply);
    void finishStop(qint64 token);
    std::shared_ptr<SpeechRecognitionAttemptRunning> retryRunner();
    void beginRetries(qint64 token, const platform::NativeError& error,
                      std::shared_ptr<SpeechRecognitionAttemptRunning> runner);
    void retriesEnded(const SpeechRecognitionRetryResult& result);
    engine::ChannelMap resultDictionary(const QString& transcript) const;

    void cancel();
    void stopCapture();
    void cleanup();

    const Services services_;
    const SpeechRecognitionHooks hooks_;
    const QUuid leaseId_ = QUuid::createUuid();
    // The level signal and the recording are shared with the tap on the capture thread.
    const std::shared_ptr<MicrophoneLevelSignal> signal_ = std::make_shared<MicrophoneLevelSignal>();
    const std::shared_ptr<RecordedAudioBuffer> recordedAudio_ = std::make_shared<RecordedAudioBuffer>();
    std::optional<engine::EventSink> eventSink_;
    ClockTimer sampleTimer_;
    ClockTimer stopWatchdog_;
    std::shared_ptr<platform::SpeechRecognitionTask> task_;
    QString transcript_;
    std::optional<platform::NativeError> recognitionError_;
    std::optional<std::chrono::milliseconds> startedAt_;
    std::optional<std::chrono::milliseconds> endedAt_;
    bool inputTapInstalled_ = false;
    // A start waits for the capture to open; it counts as a dictation for further starts.
    bool starting_ = false;
    State state_ = State::idle;
    qint64 generation_ = 0;
    std::optional<engine::MethodReply> pendingStop_;
    std::optional<QString> activeLocale_;
    std::shared_ptr<SpeechRecognitionRetryCoordinator> retryCoordinator_;
    bool retrying_ = false;
    std::shared_ptr<SpeechRecognitionAttemptRunning> controlledFirstRunner_;
    const SpeechConflictRecoveryDiagnostics conflictRecoveryDiagnostics_;
    json::Json conflictRecoveryAttempts_ = json::Json::array();
    std::optional<QString> conflictRecoveryFirstCode_;
    bool retryForced_ = false;
    engine::HostMethodChannel methods_;
    engine::HostEventChannel updates_;
};

} // namespace kelmora::host
