/*
 * Start, stop and cancel calls drive a small state machine around one dictation. A start passes
 * its checks, opens the recogniser's task and the capture, and reaches the recording state once
 * the capture has opened; samples then flow through the tap to the task, the recording and the
 * level signal. Reports build the transcript, and a stop is answered from it by finishStop() or,
 * after a transient failure, by replays of the recording. Callbacks carry the generation number
 * they were made under, which shows when their dictation was abandoned, and cleanup() brings the
 * bridge back to idle.
 */
#include "host/speech_recognition/speech_recognition_bridge.h"

#include "base/detached_task.h"
#include "base/text.h"
#include "host/microphone/microphone_bridge.h"
#include "host/microphone/microphone_level_calibration.h"
#include "host/platform/audio_capture/pcm16.h"
#include "host/speech_recognition/recognizer_speech_attempt_runner.h"
#include "host/speech_recognition/speech_recognition_retry_policy.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace kelmora::host {

using platform::AudioPermission;
using platform::NativeError;
using platform::PermissionStatus;

namespace {

// The locale of the dialect argument; only the exact texts "us" and "uk" have one.
std::optional<QString> localeOfDialect(const engine::ChannelValue& arguments)
{
    // Missing or malformed arguments give no locale, which start() answers with the invalid
    // dialect code.
    if (!arguments.isMap())
        return std::nullopt;
    const engine::ChannelValue dialect = arguments.value(QStringLiteral("dialect"));
    if (!dialect.isString())
        return std::nullopt;
    if (dialect.toString() == u"us")
        return QStringLiteral("en-US");
    if (dialect.toString() == u"uk")
        return QStringLiteral("en-GB");
    return std::nullopt;
}

engine::ChannelValue stopErrorDetails(qint64 attempt, const engine::ChannelList& retryAttempts)
{
    // Attempt 1 with an empty list describes a stop that failed without a replay.
    return engine::ChannelValue{{QStringLiteral("attempt"), attempt}, {QStringLiteral("retryAttempts"), retryAttempts}};
}

} // namespace

std::shared_ptr<SpeechRecognitionBridge>
SpeechRecognitionBridge::create(engine::Messenger& messenger, Services services, SpeechRecognitionHooks hooks)
{
    // Shared ownership is required, because the callbacks made later rely on weak_from_this();
    // make_shared cannot reach the private constructor.
    return std::shared_ptr<SpeechRecognitionBridge>(
        new SpeechRecognitionBridge(messenger, std::move(services), std::move(hooks)));
}

// The services and hooks are declared before the timers and the diagnostics, so they are
// initialised first and can be read here after the parameters were moved from.
SpeechRecognitionBridge::SpeechRecognitionBridge(engine::Messenger& messenger, Services services,
                                                 SpeechRecognitionHooks hooks)
    : services_(std::move(services))
    , hooks_(std::move(hooks))
    , sampleTimer_(services_.clock)
    , stopWatchdog_(services_.clock)
    , conflictRecoveryDiagnostics_(hooks_.controlledReceiptPath)
    , methods_(messenger, channelName)
    , updates_(messenger, updatesChannelName)
{
    // The handlers hold a plain pointer, since weak_from_this() is still empty during
    // construction.
    methods_.setHandler(
        [this](const engine::MethodCall& call, engine::MethodReply reply) { handle(call, std::move(reply)); });
    updates_.setStreamHandler(engine::StreamHandler{
        .onListen = [this](engine::EventSink sink) -> std::optional<engine::ChannelError> {
            // A new listener takes the place of the former one; without a sink, updates are
            // dropped and not queued.
            eventSink_ = std::move(sink);
            return std::nullopt;
        },
        .onCancel = [this] { eventSink_.reset(); },
    });
}

SpeechRecognitionBridge::~SpeechRecognitionBridge()
{
    // While the capture is still opening the state is idle but the tap is installed, so the state
    // alone would miss a start in progress.
    if (state_ != State::idle || inputTapInstalled_)
        cleanup();
}

void SpeechRecognitionBridge::handle(const engine::MethodCall& call, engine::MethodReply reply)
{
    if (call.method == channels::speech_recognition::start) {
        start(call.arguments, reply, true);
    } else if (call.method == channels::speech_recognition::stop) {
        stop(reply);
    } else if (call.method == channels::speech_recognition::cancel) {
        cancel();
        // A cancel succeeds even when nothing was active; a stop that was waiting gets its own
        // error inside cancel().
        reply.success();
    } else {
        reply.notImplemented();
    }
}

void SpeechRecognitionBridge::start(const engine::ChannelValue& arguments, const engine::MethodReply& reply,
                                    bool allowingConflictRecovery)
{
    // The state stays idle until the capture has opened, so the starting flag has to block a
    // second start in that gap. A start cancelled in the gap blocks too, until engineStarted() has
    // tidied up.
    if (state_ != State::idle || starting_) {
        reply.error(alreadyActiveCode);
        return;
    }
    // The hook decides before dialect, permissions, device and lease are looked at, so a
    // controlled start needs none of them.
    if (hooks_.controlledStartErrorCode) {
        if (const std::optional<QString> code = hooks_.controlledStartErrorCode())
            handleStartFailure(*code, arguments, reply, allowingConflictRecovery);
        else
            simulateRecording(reply, allowingConflictRecovery);
        return;
    }
    const std::optional<QString> locale = localeOfDialect(arguments);
    if (!locale || !services_.recognizer->recognizes(*locale)) {
        reply.error(invalidDialectCode);
        return;
    }
    if (services_.permissions->status(AudioPermission::speechRecognition) != PermissionStatus::authorized) {
        reply.error(permissionRequiredCode);
        return;
    }
    if (services_.permissions->status(AudioPermission::microphone) != PermissionStatus::authorized) {
        reply.error(microphonePermissionRequiredCode);
        return;
    }
    if (!services_.recognizer->isAvailable()) {
        reply.error(recognizerUnavailableCode);
        return;
    }
    if (!services_.capture->hasInputDevice()) {
        reply.error(MicrophoneBridge::deviceUnavailableCode);
        return;
    }
    // The lease is the last check, so the refusals above have nothing to give back. Failures from
    // here on go through cleanup(), which releases it.
    if (!services_.lease->acquire(leaseId_)) {
        reply.error(inputBusyCode);
        return;
    }

    // Raising the generation makes callbacks of earlier dictations outdated; the token carries the
    // new number into those made below.
    const qint64 token = ++generation_;
    recordedAudio_->clear();
    activeLocale_ = locale;
    signal_->reset();
    transcript_.clear();
    recognitionError_.reset();
    // Time counts from here, so the elapsed time includes the opening of the capture.
    startedAt_ = services_.clock->monotonicNow();
    endedAt_.reset();

    // The task has to exist before the tap, which captures it. The weak pointer lets a report
    // arrive harmlessly after the bridge is gone.
    task_ = services_.recognizer->startTask(
        *locale, [bridge = weak_from_this(), token](const platform::SpeechRecognitionReport& report) {
            if (const auto self = bridge.lock())
                self->receive(token, report);
        });
    // The task is already running and the lease is held, so this refusal needs a cleanup() first.
    if (!MicrophoneBridge::isUsable(services_.capture->inputFormat())) {
        cleanup();
        reply.error(invalidAudioFormatCode);
        return;
    }
    // The tap touches only what it captured: the task, the recording and the signal.
    services_.capture->setTap(
        [task = task_, recording = recordedAudio_, signal = signal_](std::span<const float> samples) {
            // The samples are converted once for both receivers, so a replay gets the same audio
            // as the live task; the level is measured on the unconverted samples.
            const std::vector<qint16> converted = platform::toPcm16(samples);
            task->append(converted);
            recording->append(converted);
            signal->publish(microphoneLevel(samples));
        });
    // Set before the capture opens, so that cleanup() and the destructor remove the tap even if
    // the opening fails.
    inputTapInstalled_ = true;
    starting_ = true;
    runDetached(
        awaitEngineStart(weak_from_this(), services_.capture, token, arguments, reply, allowingConflictRecovery),
        QStringLiteral("speech_recognition_bridge.start"));
}

void SpeechRecognitionBridge::simulateRecording(const engine::MethodReply& reply, bool allowingConflictRecovery)
{
    // A conflict restart can end here too: if the hook first gives the conflict code and then
    // none, the recorded outcomes are that code and "success".
    recordRestartSuccess(allowingConflictRecovery);
    state_ = State::recording;
    reply.success();
    // The update is posted to the event loop, so the start is answered before the listener hears
    // of it.
    QTimer::singleShot(
        0, QCoreApplication::instance(),
        guardQtCallback(QStringLiteral("speech_recognition_bridge.simulated_update"), [bridge = weak_from_this()] {
            const auto self = bridge.lock();
            if (self && self->eventSink_) {
                self->eventSink_->success(engine::ChannelValue{
                    {QStringLiteral("transcript"), QString()},
                    {QStringLiteral("elapsedMilliseconds"), 1000},
                    {QStringLiteral("level"), 0.7},
                    {QStringLiteral("peak"), 0.7},
                });
            }
        }));
}

// The parameters are taken by value because the coroutine outlives the caller's references. The
// bridge is held weakly so that a slow opening does not keep it alive, while the capture is held
// firmly so that it can still be stopped if the bridge has gone.
QCoro::Task<void> SpeechRecognitionBridge::awaitEngineStart(std::weak_ptr<SpeechRecognitionBridge> bridge,
                                                            std::shared_ptr<platform::AudioCapture> capture,
                                                            qint64 token, engine::ChannelValue arguments,
                                                            engine::MethodReply reply, bool allowingConflictRecovery)
{
    const std::optional<NativeError> failure = co_await capture->start();
    if (const std::shared_ptr<SpeechRecognitionBridge> self = bridge.lock())
        self->engineStarted(failure, token, arguments, reply, allowingConflictRecovery);
    else
        capture->stop();
}

void SpeechRecognitionBridge::engineStarted(const std::optional<NativeError>& failure, qint64 token,
                                            const engine::ChannelValue& arguments, const engine::MethodReply& reply,
                                            bool allowingConflictRecovery)
{
    // Cleared before the branches, so that whichever way this start ends, a later one is not
    // refused.
    starting_ = false;
    // Further starts are refused while this one waits, so a different generation means a cancel.
    // That cancel found the state idle and left the tap, task and lease to be released here.
    if (token != generation_) {
        // Cancelled while the input opened.
        cleanup();
        reply.error(cancelledCode);
        return;
    }
    if (failure) {
        handleStartFailure(SpeechRecognitionRetryPolicy::nativeErrorCode(*failure), arguments, reply,
                           allowingConflictRecovery);
        return;
    }
    recordRestartSuccess(allowingConflictRecovery);
    state_ = State::recording;
    sampleTimer_.startRepeating(updateInterval, [this, token] { emitUpdate(token); });
    reply.success();
}

// Either schedules the single restart, leaving the reply open, or records the failure and answers
// it.
void SpeechRecognitionBridge::handleStartFailure(const QString& code, const engine::ChannelValue& arguments,
                                                 const engine::MethodReply& reply, bool allowingConflictRecovery)
{
    const QString kind = conflictRecoveryKind();
    // Starts from the channel allow recovery and the restart does not, so a second conflict in a
    // row falls through to the failure below.
    if (allowingConflictRecovery && code == conflictCode) {
        conflictRecoveryFirstCode_ = code;
        // The restart runs through start() again and could not acquire the lease or pass the state
        // check without this.
        cleanup();
        // cleanup() leaves the generation alone, so this token stays valid until a cancel or
        // another start raises it during the wait.
        const qint64 token = generation_;
        // The captures live in the closure and not in the coroutine frame, so the closure must
        // last as long as the wait; it is therefore handed over whole.
        auto restart
            = [bridge = weak_from_this(), clock = services_.clock, token, arguments, reply]() -> QCoro::Task<void> {
            co_await clock->delay(conflictRestartDelay);
            if (const auto self = bridge.lock())
                self->restartAfterConflict(token, arguments, reply);
        };
        runDetached(std::move(restart), QStringLiteral("speech_recognition_bridge.conflict_restart"));
        return;
    }
    cleanup();
    // A conflict followed by a failed restart gives two outcomes, the first code and the new one;
    // a start that failed without a restart gives one.
    QStringList outcomes;
    if (conflictRecoveryFirstCode_)
        outcomes.append(*conflictRecoveryFirstCode_);
    outcomes.append(code);
    recordConflictRecovery(kind, outcomes);
    conflictRecoveryFirstCode_.reset();
    reply.error(code);
}

void SpeechRecognitionBridge::restartAfterConflict(qint64 token, const engine::ChannelValue& arguments,
                                                   const engine::MethodReply& reply)
{
    if (token != generation_) {
        // A cancel or a newer dictation came first: this start is over, and so is its restart.
        conflictRecoveryFirstCode_.reset();
        reply.error(cancelledCode);
        return;
    }
    // Passing false rules out another restart and tells recordRestartSuccess() that a success
    // belongs to the recovery.
    start(arguments, reply, false);
}

void SpeechRecognitionBridge::recordRestartSuccess(bool allowingConflictRecovery)
{
    if (allowingConflictRecovery || !conflictRecoveryFirstCode_)
        return;
    recordConflictRecovery(conflictRecoveryKind(), {*conflictRecoveryFirstCode_, QStringLiteral("success")});
    conflictRecoveryFirstCode_.reset();
}

// The first record of this bridge is "automatic" and later ones are "manual", so the kind has to
// be read before the new record is appended.
QString SpeechRecognitionBridge::conflictRecoveryKind() const
{
    return conflictRecoveryAttempts_.empty() ? QStringLiteral("automatic") : QStringLiteral("manual");
}

void SpeechRecognitionBridge::recordConflictRecovery(const QString& kind, const QStringList& outcomes)
{
    json::Json outcomeList = json::Json::array();
    for (const QString& outcome : outcomes)
        outcomeList.push_back(json::toUtf8(outcome));
    conflictRecoveryAttempts_.push_back(json::Json{
        {"apple_code", json::toUtf8(conflictCode)},
        {"stage", "start"},
        {"kind", json::toUtf8(kind)},
        {"outcomes", outcomeList},
        {"events", json::Json::array({"cancel", "wait_1s", "start"})},
    });
    // The whole list is handed over, with the earlier records of this bridge and not just the new
    // one.
    conflictRecoveryDiagnostics_.write(conflictRecoveryAttempts_);
}

void SpeechRecognitionBridge::receive(qint64 token, const platform::SpeechRecognitionReport& report)
{
    // An ordinary end of a dictation leaves the generation unchanged, so the idle check is what
    // drops a late report after a finished stop.
    if (token != generation_ || state_ == State::idle)
        return;
    // A report's text replaces the whole transcript; a report without text, such as a bare error,
    // keeps what was heard so far.
    if (report.text)
        transcript_ = *report.text;
    if (!report.isFinal && !report.error)
        return;
    recognitionError_ = report.error;
    // If a stop is waiting, this report answers it. Otherwise the result is kept until the stop
    // comes, and the capture and the updates go on meanwhile.
    if (state_ == State::stopping)
        finishStop(token);
    else
        state_ = State::completed;
}

void SpeechRecognitionBridge::emitUpdate(qint64 token)
{
    // Replays have cleared the transcript, so an update during them would blank the text the
    // listener shows.
    if (token != generation_ || state_ == State::idle || retrying_ || !eventSink_)
        return;
    const MicrophoneLevelSignal::Reading reading = signal_->read();
    eventSink_->success(engine::ChannelValue{
        {QStringLiteral("transcript"), transcript_},
        {QStringLiteral("elapsedMilliseconds"), elapsedMilliseconds()},
        {QStringLiteral("level"), reading.level},
        {QStringLiteral("peak"), reading.peak},
    });
}

// Measures up to the stop if there was one, otherwise up to now. Started at 5000 and stopped at
// 8200, a dictation answers 3200 even if replays last until 12000. A simulated recording has no
// start time and gives 0.
qint64 SpeechRecognitionBridge::elapsedMilliseconds() const
{
    if (!startedAt_)
        return 0;
    const std::chrono::milliseconds end = endedAt_.value_or(services_.clock->monotonicNow());
    return std::max<qint64>((end - *startedAt_).count(), 0);
}

void SpeechRecognitionBridge::stop(const engine::MethodReply& reply)
{
    // A stop during replays would take the place of the one they answer.
    if ((state_ != State::recording && state_ != State::completed) || retrying_) {
        reply.error(notActiveCode);
        return;
    }
    const qint64 token = generation_;
    if (const std::optional<engine::MethodReply> replaced = std::exchange(pendingStop_, reply))
        replaced->error(cancelledCode);
    endedAt_ = services_.clock->monotonicNow();
    // The recogniser has already ended, so there is no report to wait for.
    if (state_ == State::completed) {
        finishStop(token);
        return;
    }
    // The state changes before the audio ends, so that a final report from here on finishes the
    // stop instead of being kept for one.
    state_ = State::stopping;
    // The tap is removed before endAudio(), so no samples are appended to a task whose audio has
    // ended.
    stopCapture();
    if (task_)
        task_->endAudio();
    // The controlled runner stands in for the recogniser's final report. It gets no audio, and the
    // watchdog is not started, so the stop waits for the runner's outcome.
    if (hooks_.controlledAttemptRunner) {
        controlledFirstRunner_ = hooks_.controlledAttemptRunner();
        controlledFirstRunner_->run(1, {},
                                    [bridge = weak_from_this(), token](const SpeechRecognitionAttemptOutcome& outcome) {
                                        const auto self = bridge.lock();
                                        if (!self || token != self->generation_)
                                            return;
                                        if (const auto* failure = std::get_if<NativeError>(&outcome)) {
                                            self->recognitionError_ = *failure;
                                        } else {
                                            self->transcript_ = std::get<RecognizedTranscript>(outcome).text;
                                            self->recognitionError_.reset();
                                        }
                                        self->finishStop(token);
                                    });
        return;
    }
    // If no final report comes within 2000 ms, the stop is answered with the partial transcript
    // received so far.
    stopWatchdog_.startOnce(stopWatchdogDelay, [this, token] { finishStop(token); });
}

// The final report, the watchdog and the controlled runner can all arrive here for one stop. The
// first takes the pending reply or begins the replays, and the guard turns the others away.
void SpeechRecognitionBridge::finishStop(qint64 token)
{
    if (token != generation_ || !pendingStop_ || retrying_)
        return;
    // The flag limits the forced failure to once per dictation; cleanup() resets it.
    if (hooks_.forcedFirstAttemptFailure && !recognitionError_ && !retryForced_) {
        retryForced_ = true;
        recognitionError_ = NativeError{.domain = SpeechRecognitionRetryPolicy::appleErrorDomain, .code = 1107};
    }
    if (recognitionError_ && SpeechRecognitionRetryPolicy::isTransient(*recognitionError_)) {
        // Without a runner, for example when nothing was recorded, the transient failure is
        // answered like a lasting one.
        if (std::shared_ptr<SpeechRecognitionAttemptRunning> runner = retryRunner()) {
            beginRetries(token, *recognitionError_, std::move(runner));
            return;
        }
    }
    stopWatchdog_.stop();
    // Reply, result and error are taken out before cleanup(), which clears the transcript, the
    // times and the peak. Answering afterwards means that a start made in response finds the
    // bridge idle.
    const engine::MethodReply reply = *std::exchange(pendingStop_, std::nullopt);
    const engine::ChannelMap result = resultDictionary(text::trim(transcript_));
    const std::optional<NativeError> error = recognitionError_;
    cleanup();
    // An error outweighs any partial transcript, which is then not sent.
    if (error)
        reply.error(SpeechRecognitionRetryPolicy::nativeErrorCode(*error), std::nullopt, stopErrorDetails(1, {}));
    else
        reply.success(result);
}

// Controlled runs reuse the runner of attempt 1 if there was one, so a single object sees the
// whole series. Otherwise replays need both recorded audio and the locale of the start.
std::shared_ptr<SpeechRecognitionAttemptRunning> SpeechRecognitionBridge::retryRunner()
{
    if (hooks_.controlledAttemptRunner)
        return controlledFirstRunner_ ? controlledFirstRunner_ : hooks_.controlledAttemptRunner();
    if (recordedAudio_->isEmpty() || !activeLocale_)
        return nullptr;
    return std::make_shared<RecognizerSpeechAttemptRunner>(RecognizerSpeechAttemptRunner::Dictation{
        .recognizer = services_.recognizer,
        .locale = *activeLocale_,
        .clock = services_.clock,
    });
}

void SpeechRecognitionBridge::beginRetries(qint64 token, const NativeError& error,
                                           std::shared_ptr<SpeechRecognitionAttemptRunning> runner)
{
    // Set before the live task is torn down, so that a report caused by its cancellation cannot
    // finish the stop. The lease stays held until the replays end.
    retrying_ = true;
    stopWatchdog_.stop();
    // A dictation that the recogniser ended by itself comes here with its capture still running.
    stopCapture();
    sampleTimer_.stop();
    transcript_.clear();
    if (const std::shared_ptr<platform::SpeechRecognitionTask> task = std::exchange(task_, nullptr))
        task->cancel();
    retryCoordinator_ = SpeechRecognitionRetryCoordinator::create(std::move(runner), recordedAudio_,
                                                                  clockRetrySchedule(services_.clock));
    // The completion must be in place before failed(), because the coordinator drops a result that
    // has no receiver.
    retryCoordinator_->setCompletion([bridge = weak_from_this(), token](const SpeechRecognitionRetryResult& result) {
        const auto self = bridge.lock();
        if (self && token == self->generation_ && self->pendingStop_)
            self->retriesEnded(result);
    });
    retryCoordinator_->failed(1, error);
}

void SpeechRecognitionBridge::retriesEnded(const SpeechRecognitionRetryResult& result)
{
    const engine::MethodReply reply = *std::exchange(pendingStop_, std::nullopt);
    if (!result.transcript) {
        cleanup();
        reply.error(result.failureCode, std::nullopt, stopErrorDetails(result.finalAttempt, result.retriedAttempts));
        return;
    }
    // Built before cleanup() for the same reason as in finishStop(). A success on attempt 2
    // carries one retry entry, that of attempt 1.
    engine::ChannelMap answer = resultDictionary(text::trim(*result.transcript));
    answer.insert(QStringLiteral("retryAttempts"), result.retriedAttempts);
    cleanup();
    reply.success(answer);
}

// Reads the live times and level signal, so it must be called before cleanup() resets them.
engine::ChannelMap SpeechRecognitionBridge::resultDictionary(const QString& transcript) const
{
    return engine::ChannelMap{
        {QStringLiteral("transcript"), transcript},
        {QStringLiteral("elapsedMilliseconds"), elapsedMilliseconds()},
        {QStringLiteral("peak"), signal_->read().peak},
    };
}

void SpeechRecognitionBridge::cancel()
{
    // Raised even when idle, because a start waiting for the capture or for its conflict restart
    // has no other sign that it was cancelled.
    ++generation_;
    if (state_ == State::idle)
        return;
    if (const std::optional<engine::MethodReply> stop = std::exchange(pendingStop_, std::nullopt))
        stop->error(cancelledCode);
    cleanup();
}

// Ends the audio: the capture, and the tap (whose removal waits for a running call).
void SpeechRecognitionBridge::stopCapture()
{
    // A capture that is still opening may not count as running yet, so an installed tap is reason
    // enough to stop it.
    if (services_.capture->isRunning() || inputTapInstalled_)
        services_.capture->stop();
    if (inputTapInstalled_) {
        services_.capture->setTap({});
        inputTapInstalled_ = false;
    }
}

// Ends the dictation from whatever point it reached, so each part may be absent. The generation,
// the pending stop and the conflict code are left alone; callers deal with those themselves.
void SpeechRecognitionBridge::cleanup()
{
    sampleTimer_.stop();
    stopWatchdog_.stop();
    stopCapture();
    // The member is emptied before the calls, so a callback that comes back into the bridge does
    // not meet a task being ended.
    if (const std::shared_ptr<platform::SpeechRecognitionTask> task = std::exchange(task_, nullptr)) {
        task->endAudio();
        task->cancel();
    }
    if (const auto coordinator = std::exchange(retryCoordinator_, nullptr))
        coordinator->cancel();
    if (const auto runner = std::exchange(controlledFirstRunner_, nullptr))
        runner->cancel();
    retrying_ = false;
    retryForced_ = false;
    activeLocale_.reset();
    recordedAudio_->clear();
    transcript_.clear();
    recognitionError_.reset();
    startedAt_.reset();
    endedAt_.reset();
    state_ = State::idle;
    signal_->reset();
    // Released after the capture has stopped, so the next holder does not get an input still in
    // use here.
    services_.lease->release(leaseId_);
}

} // namespace kelmora::host
