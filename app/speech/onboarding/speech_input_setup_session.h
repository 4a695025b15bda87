#pragma once

#include "app/channels/contracts/microphone_reading.h"
#include "app/channels/contracts/speech_recognition.h"
#include "app/core/model/domain_enumerations.h"
#include "base/enum_names.h"
#include "base/shared_completion.h"

#include <QCoro/QCoroTask>
#include <QMetaObject>
#include <QObject>
#include <QString>

#include <exception>
#include <memory>
#include <optional>

namespace kelmora {

class ApplicationStateStore;
class AudioPermissions;
class BoundedSpeechRecognition;
class Microphone;
struct SpeechInputSetup;
class SpeechRecognitionFailureDiagnosticStore;
struct UserConfiguration;

enum class SpeechInputSetupStatus {
    idle,
    startingMicrophone,
    microphoneActive,
    stopping,
    savingMicrophoneConfirmation,
    microphoneConfirmed,
    microphoneTooQuiet,
    noMicrophoneInput,
    microphonePermissionDenied,
    startingSpeechRecognition,
    speechRecognitionActive,
    savingSpeechRecognitionConfirmation,
    completed,
    speechRecognitionEmpty,
    speechRecognitionMismatch,
    speechRecognitionPermissionDenied,
    failed,
    disposed,
};

template<>
struct EnumNames<SpeechInputSetupStatus> {
    static constexpr std::string_view type = "SpeechInputSetupStatus";
    static constexpr std::array<std::string_view, 18> members{"idle",
                                                              "startingMicrophone",
                                                              "microphoneActive",
                                                              "stopping",
                                                              "savingMicrophoneConfirmation",
                                                              "microphoneConfirmed",
                                                              "microphoneTooQuiet",
                                                              "noMicrophoneInput",
                                                              "microphonePermissionDenied",
                                                              "startingSpeechRecognition",
                                                              "speechRecognitionActive",
                                                              "savingSpeechRecognitionConfirmation",
                                                              "completed",
                                                              "speechRecognitionEmpty",
                                                              "speechRecognitionMismatch",
                                                              "speechRecognitionPermissionDenied",
                                                              "failed",
                                                              "disposed"};
};

struct SpeechInputSetupSessionState {
    SpeechInputSetupStatus status = SpeechInputSetupStatus::idle;
    // While the microphone check runs and in its results.
    std::optional<MicrophoneReading> reading{};
    // While the speech check records.
    std::optional<SpeechRecognitionSnapshot> snapshot{};
    // In the four results of the speech check.
    std::optional<SpeechRecognitionResult> result{};
    // With failed.
    std::exception_ptr failure{};
    // "start" or "stop" with failed after a failed start or a failed speech stop.
    std::optional<QString> failedOperation{};
};

// The two audio checks of the onboarding: the microphone check (passes when the loudest level
// reached 0.15) and the speech check (passes when the transcript matches the test phrase). A
// passed check is saved at once in the speech input set-up; a saved flag is never cleared.
// Every step is a state on stateChanged(); operations that fail throw after the failed state.
// A newer operation, cancel() and dispose() supersede the running one, which then emits and
// saves nothing more. The session stays alive while an operation of it runs. UI thread only.
class SpeechInputSetupSession final : public QObject, public std::enable_shared_from_this<SpeechInputSetupSession> {
    Q_OBJECT
public:
    // All but the dialect must outlive the session.
    struct Dependencies {
        AudioPermissions& permissions;
        Microphone& microphone;
        BoundedSpeechRecognition& recognition;
        ApplicationStateStore& store;
        // None: the configuration's current dialect.
        std::optional<EnglishDialect> dialect;
        SpeechRecognitionFailureDiagnosticStore& diagnostics;
    };

    static std::shared_ptr<SpeechInputSetupSession> create(Dependencies dependencies);
    ~SpeechInputSetupSession() override;

    const SpeechInputSetupSessionState& state() const noexcept { return state_; }

    // The precondition checks throw here, before anything starts (StateError).
    QCoro::Task<void> startMicrophoneTest();
    QCoro::Task<void> finishMicrophoneTest();
    QCoro::Task<void> startSpeechRecognitionTest();
    QCoro::Task<void> finishSpeechRecognitionTest();
    // Stops whatever runs and returns to idle (or failed with the first failure of stopping).
    QCoro::Task<void> cancel();
    // The pane of the permission the state reports as denied.
    QCoro::Task<void> openDeniedPermissionSettings();
    QCoro::Task<void> openSoundInputSettings();
    QCoro::Task<void> openDictationSettings();
    // Cancels, emits disposed and emits nothing more; idempotent.
    QCoro::Task<void> dispose();

Q_SIGNALS:
    void stateChanged(const kelmora::SpeechInputSetupSessionState& state);

private:
    enum class ActiveAudio { none, microphone, speechRecognition };
    using Body = QCoro::Task<void> (SpeechInputSetupSession::*)(qint64 token);
    struct Running {
        quint64 id = 0;
        SharedCompletion<void> completion;
    };

    explicit SpeechInputSetupSession(Dependencies dependencies);

    QCoro::Task<void> run(Body body);
    static QCoro::Task<void> runBody(std::shared_ptr<SpeechInputSetupSession> self, Body body, qint64 token,
                                     quint64 runId);
    QCoro::Task<void> microphoneStart(qint64 token);
    QCoro::Task<void> microphoneFinish(qint64 token);
    QCoro::Task<void> speechStart(qint64 token);
    QCoro::Task<void> speechFinish(qint64 token);
    QCoro::Task<void> cancelNow();
    // Records the failure, drops the check's subscription and, while current, emits failed.
    QCoro::Task<void> recordFailure(std::exception_ptr failure, QString stage);
    void emitFailed(qint64 token, std::exception_ptr failure, std::optional<QString> failedOperation,
                    std::optional<MicrophoneReading> reading);

    bool isCurrent(qint64 token) const { return !disposed_ && generation_ == token; }
    void emitState(SpeechInputSetupSessionState state);
    void checkNotDisposed() const;
    void checkStartAllowed() const;
    void checkFinishAllowed(ActiveAudio own) const;
    UserConfiguration requireConfiguration() const;
    EnglishDialect dialect() const;
    QCoro::Task<void> saveSetup(SpeechInputSetup setup);
    void subscribeReadings();
    void subscribeSnapshots();
    void dropSubscriptions();

    AudioPermissions* permissions_;
    Microphone* microphone_;
    BoundedSpeechRecognition* recognition_;
    ApplicationStateStore* store_;
    std::optional<EnglishDialect> dialect_;
    SpeechRecognitionFailureDiagnosticStore* diagnostics_;

    SpeechInputSetupSessionState state_;
    MicrophoneReading latestReading_ = MicrophoneReading::silent();
    std::optional<SpeechRecognitionSnapshot> latestSnapshot_;
    QMetaObject::Connection readings_;
    QMetaObject::Connection snapshots_;
    std::optional<Running> running_;
    quint64 runCount_ = 0;
    ActiveAudio activeAudio_ = ActiveAudio::none;
    qint64 generation_ = 0;
    bool disposed_ = false;
    bool closed_ = false;
};

} // namespace kelmora
