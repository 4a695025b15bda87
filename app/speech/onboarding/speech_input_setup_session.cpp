/*
 * Runs the microphone and speech recognition checks of the set-up and saves each passed one in the
 * configuration. A start or finish call is checked at once and then handed to run, which gives the
 * work a token and keeps its completion while it is pending. A cancel makes that token stale,
 * releases the audio and waits for the pending work, which looks at its token after its waits and
 * withdraws. The field activeAudio_ says which device is open between a start and its finish, and
 * so who must release it. Progress leaves through stateChanged until disposal closes the session.
 */
#include "app/speech/onboarding/speech_input_setup_session.h"

#include "app/channels/contracts/audio_permission_contracts.h"
#include "app/channels/contracts/external_capability_failure.h"
#include "app/channels/contracts/microphone.h"
#include "app/core/state/application_state_store.h"
#include "app/speech/input/bounded_speech_recognition.h"
#include "app/speech/input/speech_recognition_failure_diagnostic_store.h"
#include "app/speech/onboarding/speech_recognition_phrase.h"
#include "base/detached_task.h"

namespace kelmora {

namespace {

// The loudest level a passed microphone check must reach.
constexpr double confirmedPeak = 0.15;

SpeechInputSetupSessionState stateWith(SpeechInputSetupStatus status)
{
    return SpeechInputSetupSessionState{.status = status};
}

// A stop that hears nothing succeeds and throws no failure to classify, so its diagnostic is fixed
// here.
const SpeechRecognitionFailureDiagnostic emptyResultDiagnostic{
    .failure = SpeechRecognitionFailure{.stage = QStringLiteral("stop"),
                                        .kind = SpeechRecognitionFailureKind::noSpeech,
                                        .reason = QStringLiteral("empty-result")},
};

} // namespace

// The session must be owned by a shared_ptr, because run, cancelNow and dispose call
// shared_from_this, which throws without such an owner.
std::shared_ptr<SpeechInputSetupSession> SpeechInputSetupSession::create(Dependencies dependencies)
{
    return std::shared_ptr<SpeechInputSetupSession>(new SpeechInputSetupSession(dependencies));
}

SpeechInputSetupSession::SpeechInputSetupSession(Dependencies dependencies)
    : permissions_(&dependencies.permissions)
    , microphone_(&dependencies.microphone)
    , recognition_(&dependencies.recognition)
    , store_(&dependencies.store)
    , dialect_(dependencies.dialect)
    , diagnostics_(&dependencies.diagnostics)
{
}

// This only disconnects. An open microphone or recognition is released by cancel or dispose, which
// have to be awaited while the session still lives.
SpeechInputSetupSession::~SpeechInputSetupSession()
{
    dropSubscriptions();
}

// This is no coroutine, so a refused call throws here at once and not through the returned task.
// The same holds for the other three test methods.
QCoro::Task<void> SpeechInputSetupSession::startMicrophoneTest()
{
    checkNotDisposed();
    checkStartAllowed();
    return run(&SpeechInputSetupSession::microphoneStart);
}

QCoro::Task<void> SpeechInputSetupSession::finishMicrophoneTest()
{
    checkNotDisposed();
    checkFinishAllowed(ActiveAudio::microphone);
    return run(&SpeechInputSetupSession::microphoneFinish);
}

QCoro::Task<void> SpeechInputSetupSession::startSpeechRecognitionTest()
{
    checkNotDisposed();
    checkStartAllowed();
    // The saved flag counts, not this session's own history, so a microphone check passed in an
    // earlier session is enough.
    if (!requireConfiguration().speechInputSetup.microphoneConfirmed)
        throw StateError(QStringLiteral("The microphone test must succeed before speech recognition starts."));
    return run(&SpeechInputSetupSession::speechStart);
}

QCoro::Task<void> SpeechInputSetupSession::finishSpeechRecognitionTest()
{
    checkNotDisposed();
    checkFinishAllowed(ActiveAudio::speechRecognition);
    return run(&SpeechInputSetupSession::speechFinish);
}

QCoro::Task<void> SpeechInputSetupSession::cancel()
{
    if (disposed_)
        return []() -> QCoro::Task<void> { co_return; }();
    return cancelNow();
}

QCoro::Task<void> SpeechInputSetupSession::openDeniedPermissionSettings()
{
    // The last emitted state picks the settings page, so this has to be called while the denial is
    // still the current state.
    if (state_.status == SpeechInputSetupStatus::microphonePermissionDenied)
        return permissions_->openMicrophoneSettings();
    if (state_.status == SpeechInputSetupStatus::speechRecognitionPermissionDenied)
        return permissions_->openSpeechRecognitionSettings();
    throw StateError(QStringLiteral("There is no denied audio permission to resolve."));
}

QCoro::Task<void> SpeechInputSetupSession::openSoundInputSettings()
{
    return permissions_->openSoundInputSettings();
}

QCoro::Task<void> SpeechInputSetupSession::openDictationSettings()
{
    return permissions_->openDictationSettings();
}

QCoro::Task<void> SpeechInputSetupSession::dispose()
{
    // Keeps the session alive across the waits even if the owner lets go of it meanwhile.
    const auto self = shared_from_this();
    if (disposed_)
        co_return;
    std::exception_ptr failure;
    try {
        auto cancelling = cancelNow();
        co_await std::move(cancelling);
    } catch (...) {
        // A failed cancel does not prevent disposal; the failure is held back and thrown once the
        // session is closed.
        failure = std::current_exception();
    }
    // Checked again because another dispose may have finished during the wait, and the disposed
    // state should be emitted once.
    if (disposed_)
        co_return;
    disposed_ = true;
    emitState(stateWith(SpeechInputSetupStatus::disposed));
    // Set after the emission, since emitState sends nothing once the session is closed and the
    // disposed state would be lost.
    closed_ = true;
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<void> SpeechInputSetupSession::run(Body body)
{
    // The new token makes earlier ones stale, while the run number only identifies the entry in
    // running_.
    const qint64 token = ++generation_;
    const quint64 runId = ++runCount_;
    const SharedCompletion<void> completion = share(runBody(shared_from_this(), body, token, runId));
    // The body starts at the call and may finish without ever suspending. Its clean-up in runBody
    // has then already happened, and storing the run now would leave an entry that blocks every
    // later start.
    if (!completion.isCompleted())
        running_ = Running{.id = runId, .completion = completion};
    // The caller waits on the shared completion, as cancelNow may do for the same run.
    return [](SharedCompletion<void> completion) -> QCoro::Task<void> { co_await completion; }(completion);
}

// The self parameter lives in the coroutine frame and keeps the session alive until the body has
// ended, as the body works on its members across waits.
QCoro::Task<void> SpeechInputSetupSession::runBody(std::shared_ptr<SpeechInputSetupSession> self, Body body,
                                                   qint64 token, quint64 runId)
{
    std::exception_ptr failure;
    try {
        auto running = ((*self).*body)(token);
        co_await std::move(running);
    } catch (...) {
        failure = std::current_exception();
    }
    // Cleared for success and failure alike, so that a failed test can be started again. The
    // number makes sure a run removes only its own entry.
    if (self->running_ && self->running_->id == runId)
        self->running_.reset();
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<void> SpeechInputSetupSession::microphoneStart(qint64 token)
{
    emitState(stateWith(SpeechInputSetupStatus::startingMicrophone));
    std::exception_ptr failure;
    try {
        const bool granted = co_await permissions_->ensureMicrophoneAuthorized();
        if (!isCurrent(token))
            co_return;
        if (!granted) {
            emitState(stateWith(SpeechInputSetupStatus::microphonePermissionDenied));
            co_return;
        }
        // Reset before subscribing, because readings can arrive while the start is still pending.
        // They are stored without being emitted, and the first active state below shows the
        // latest.
        latestReading_ = MicrophoneReading::silent();
        subscribeReadings();
        co_await microphone_->start();
        // Cancelled while the microphone was opening: cancelNow found no active audio and stopped
        // nothing, so this run has to stop what it started.
        if (!isCurrent(token)) {
            co_await microphone_->stop();
            QObject::disconnect(readings_);
            co_return;
        }
        // From here on the microphone belongs to the session, and cancelNow or the finish releases
        // it.
        activeAudio_ = ActiveAudio::microphone;
        emitState({.status = SpeechInputSetupStatus::microphoneActive, .reading = latestReading_});
    } catch (...) {
        // The failure is carried out of the handler because co_await is not allowed inside a catch
        // block, and recording it has to wait.
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    QObject::disconnect(readings_);
    auto recording = recordFailure(failure, QStringLiteral("start"));
    co_await std::move(recording);
    emitFailed(token, failure, QStringLiteral("start"), std::nullopt);
    std::rethrow_exception(failure);
}

QCoro::Task<void> SpeechInputSetupSession::microphoneFinish(qint64 token)
{
    // The verdict rests on the reading last shown to the learner, or on silence when the state
    // holds none.
    const MicrophoneReading reading = state_.reading.value_or(MicrophoneReading::silent());
    // Cleared before the wait so that late readings do not put the active state back over the
    // stopping one, and a cancel does not stop the microphone a second time.
    activeAudio_ = ActiveAudio::none;
    emitState({.status = SpeechInputSetupStatus::stopping, .reading = reading});
    std::exception_ptr failure;
    try {
        co_await microphone_->stop();
        QObject::disconnect(readings_);
        if (!isCurrent(token))
            co_return;
        // A peak of 0 means no input and 0.10 is too quiet, while exactly 0.15 passes because the
        // comparison is strict.
        if (reading.peak() <= 0) {
            emitState({.status = SpeechInputSetupStatus::noMicrophoneInput, .reading = reading});
        } else if (reading.peak() < confirmedPeak) {
            emitState({.status = SpeechInputSetupStatus::microphoneTooQuiet, .reading = reading});
        } else {
            emitState({.status = SpeechInputSetupStatus::savingMicrophoneConfirmation, .reading = reading});
            // The stored set-up is read again and one flag changed, which keeps the dialect
            // confirmations already saved.
            SpeechInputSetup setup = requireConfiguration().speechInputSetup;
            setup.microphoneConfirmed = true;
            auto saving = saveSetup(setup);
            co_await std::move(saving);
            // A cancel during the save suppresses only this state; the confirmation itself is not
            // taken back.
            if (isCurrent(token))
                emitState({.status = SpeechInputSetupStatus::microphoneConfirmed, .reading = reading});
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    QObject::disconnect(readings_);
    auto recording = recordFailure(failure, QStringLiteral("stop"));
    co_await std::move(recording);
    emitFailed(token, failure, std::nullopt, reading);
    std::rethrow_exception(failure);
}

QCoro::Task<void> SpeechInputSetupSession::speechStart(qint64 token)
{
    emitState(stateWith(SpeechInputSetupStatus::startingSpeechRecognition));
    std::exception_ptr failure;
    try {
        const bool microphoneGranted = co_await permissions_->ensureMicrophoneAuthorized();
        if (!isCurrent(token))
            co_return;
        // Each refusal gets its own status, from which openDeniedPermissionSettings later picks
        // the page to open. A refused microphone also ends the run before speech recognition is
        // asked for.
        if (!microphoneGranted) {
            emitState(stateWith(SpeechInputSetupStatus::microphonePermissionDenied));
            co_return;
        }
        const bool recognitionGranted = co_await permissions_->ensureSpeechRecognitionAuthorized();
        if (!isCurrent(token))
            co_return;
        if (!recognitionGranted) {
            emitState(stateWith(SpeechInputSetupStatus::speechRecognitionPermissionDenied));
            co_return;
        }
        // Without this, a repeated test could open with the text of the one before.
        latestSnapshot_.reset();
        subscribeSnapshots();
        auto starting = recognition_->start(dialect());
        co_await std::move(starting);
        // As with the microphone, a cancel during the start leaves the release to this run. It
        // cancels instead of stopping, since no result is wanted.
        if (!isCurrent(token)) {
            auto cancelling = recognition_->cancel();
            co_await std::move(cancelling);
            QObject::disconnect(snapshots_);
            co_return;
        }
        activeAudio_ = ActiveAudio::speechRecognition;
        emitState({.status = SpeechInputSetupStatus::speechRecognitionActive, .snapshot = latestSnapshot_});
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    QObject::disconnect(snapshots_);
    auto recording = recordFailure(failure, QStringLiteral("start"));
    co_await std::move(recording);
    emitFailed(token, failure, QStringLiteral("start"), std::nullopt);
    std::rethrow_exception(failure);
}

QCoro::Task<void> SpeechInputSetupSession::speechFinish(qint64 token)
{
    std::exception_ptr failure;
    try {
        // Taken before the stop, because without a fixed dialect the configuration decides, and it
        // may change during the wait. The confirmation must go to the dialect that was tested.
        const EnglishDialect checked = dialect();
        activeAudio_ = ActiveAudio::none;
        emitState({.status = SpeechInputSetupStatus::stopping, .snapshot = state_.snapshot});
        auto stopping = recognition_->stop();
        const SpeechRecognitionResult result = co_await std::move(stopping);
        QObject::disconnect(snapshots_);
        if (!isCurrent(token))
            co_return;
        // Tested on the normalised text and before the phrase, so a transcript with nothing left
        // after normalisation is reported as empty and not as a mismatch.
        if (normalizeSpeechRecognitionTranscript(result.transcript).isEmpty()) {
            try {
                auto saving = diagnostics_->save(emptyResultDiagnostic);
                co_await std::move(saving);
            } catch (...) {
                // A lost diagnostic changes nothing for the learner.
            }
            // Saving the diagnostic was another wait, so the token has to be checked again.
            if (isCurrent(token))
                emitState({.status = SpeechInputSetupStatus::speechRecognitionEmpty, .result = result});
        } else if (matchesCanonicalSpeechRecognitionPhrase(result.transcript)) {
            emitState({.status = SpeechInputSetupStatus::savingSpeechRecognitionConfirmation, .result = result});
            SpeechInputSetup setup = requireConfiguration().speechInputSetup;
            // The flags are only ever added to: with uk confirmed earlier and us tested now, both
            // end up true.
            setup.usSpeechRecognitionConfirmed = setup.usSpeechRecognitionConfirmed || checked == EnglishDialect::us;
            setup.ukSpeechRecognitionConfirmed = setup.ukSpeechRecognitionConfirmed || checked == EnglishDialect::uk;
            auto saving = saveSetup(setup);
            co_await std::move(saving);
            if (isCurrent(token))
                emitState({.status = SpeechInputSetupStatus::completed, .result = result});
        } else {
            emitState({.status = SpeechInputSetupStatus::speechRecognitionMismatch, .result = result});
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    QObject::disconnect(snapshots_);
    auto recording = recordFailure(failure, QStringLiteral("stop"));
    co_await std::move(recording);
    emitFailed(token, failure, QStringLiteral("stop"), std::nullopt);
    std::rethrow_exception(failure);
}

// Ends whatever is open or pending and returns the session to idle, or to failed when the release
// or the pending run threw. With nothing going on it still emits idle, which clears an earlier
// result.
QCoro::Task<void> SpeechInputSetupSession::cancelNow()
{
    const auto self = shared_from_this();
    // Has to come before the first wait, so that a pending run finds its token stale when it
    // resumes.
    ++generation_;
    const ActiveAudio audio = std::exchange(activeAudio_, ActiveAudio::none);
    // A copy, since the run clears running_ itself while it is being awaited here.
    const std::optional<Running> running = running_;
    if (running || audio != ActiveAudio::none)
        emitState(stateWith(SpeechInputSetupStatus::stopping));

    std::exception_ptr firstFailure;
    try {
        if (audio == ActiveAudio::microphone) {
            co_await microphone_->stop();
        } else if (audio == ActiveAudio::speechRecognition) {
            auto cancelling = recognition_->cancel();
            co_await std::move(cancelling);
        }
    } catch (...) {
        // Kept for later so that the pending run is still awaited when the release fails; of two
        // failures the first is reported.
        firstFailure = std::current_exception();
    }
    try {
        // A run caught in its start releases its own device, so waiting for it means that idle is
        // not announced while audio is still opening.
        if (running)
            co_await running->completion;
    } catch (...) {
        if (!firstFailure)
            firstFailure = std::current_exception();
    }
    dropSubscriptions();
    // Another caller may have disposed the session during the waits, and its final state must
    // stay.
    if (!disposed_) {
        emitState(firstFailure
                      ? SpeechInputSetupSessionState{.status = SpeechInputSetupStatus::failed, .failure = firstFailure}
                      : stateWith(SpeechInputSetupStatus::idle));
    }
    if (firstFailure)
        std::rethrow_exception(firstFailure);
}

// Writes a diagnostic for capability failures; other exceptions, such as a StateError, leave the
// optional empty and nothing is written. An error while saving is swallowed, so the callers can go
// on to emit and rethrow the original failure.
QCoro::Task<void> SpeechInputSetupSession::recordFailure(std::exception_ptr failure, QString stage)
{
    std::optional<SpeechRecognitionFailureDiagnostic> diagnostic;
    try {
        std::rethrow_exception(failure);
    } catch (const SpeechRecognitionTimeout&) {
        // The bounded recognition has written it already.
    } catch (const ExternalCapabilityFailure& capabilityFailure) {
        diagnostic = SpeechRecognitionFailureDiagnostic::fromCapabilityFailure(capabilityFailure, stage);
    } catch (...) {
    }
    if (!diagnostic)
        co_return;
    try {
        auto saving = diagnostics_->save(*diagnostic);
        co_await std::move(saving);
    } catch (...) {
        // A lost diagnostic changes nothing for the learner.
    }
}

// A run that has been overtaken stays silent here, because cancelNow sets the state that follows.
// The callers rethrow the failure in either case.
void SpeechInputSetupSession::emitFailed(qint64 token, std::exception_ptr failure,
                                         std::optional<QString> failedOperation,
                                         std::optional<MicrophoneReading> reading)
{
    if (!isCurrent(token))
        return;
    emitState({.status = SpeechInputSetupStatus::failed,
               .reading = std::move(reading),
               .failure = std::move(failure),
               .failedOperation = std::move(failedOperation)});
}

void SpeechInputSetupSession::emitState(SpeechInputSetupSessionState state)
{
    // The state is stored even after closing; only the signal stops.
    state_ = std::move(state);
    if (!closed_)
        Q_EMIT stateChanged(state_);
}

void SpeechInputSetupSession::checkNotDisposed() const
{
    if (disposed_)
        throw StateError(QStringLiteral("Speech-input setup is disposed."));
}

void SpeechInputSetupSession::checkStartAllowed() const
{
    // running_ covers an operation still in progress, activeAudio_ the time between a start and
    // its finish, when no run is pending.
    if (running_ || activeAudio_ != ActiveAudio::none)
        throw StateError(QStringLiteral("Another speech-input operation is already active."));
    // Called for its exceptions alone, so a missing configuration is refused before a run begins
    // or a state is emitted.
    requireConfiguration();
}

void SpeechInputSetupSession::checkFinishAllowed(ActiveAudio own) const
{
    // A finish is refused while its start is still pending, when the other device is open, and
    // after an earlier finish has begun.
    if (running_ || activeAudio_ != own)
        throw StateError(QStringLiteral("The requested speech-input session is not active."));
}

UserConfiguration SpeechInputSetupSession::requireConfiguration() const
{
    // The two errors keep apart a store that has not loaded and a loaded state in which no dialect
    // was chosen yet.
    const std::optional<ApplicationState> data = store_->data();
    if (!data)
        throw StateError(QStringLiteral("Application data must load before audio setup starts."));
    if (!data->userConfiguration())
        throw StateError(QStringLiteral("An English dialect must be selected before audio setup."));
    return *data->userConfiguration();
}

EnglishDialect SpeechInputSetupSession::dialect() const
{
    // The argument of value_or is evaluated in either case, so this throws without a configuration
    // even when the session was given a dialect.
    return dialect_.value_or(requireConfiguration().currentEnglishDialect);
}

QCoro::Task<void> SpeechInputSetupSession::saveSetup(SpeechInputSetup setup)
{
    auto saving = store_->saveSpeechInputSetup(setup);
    co_await std::move(saving);
}

void SpeechInputSetupSession::subscribeReadings()
{
    // Dropping the old connection first keeps a repeated start from handling each reading twice.
    QObject::disconnect(readings_);
    readings_ = connect(
        microphone_, &Microphone::readingChanged, this,
        guardQtCallback(QStringLiteral("speech_input_setup.reading"), [this](const MicrophoneReading& reading) {
            // Stored whatever the phase, but emitted only while the microphone is active, so
            // readings during opening or stopping do not disturb those states.
            latestReading_ = reading;
            if (activeAudio_ == ActiveAudio::microphone)
                emitState({.status = SpeechInputSetupStatus::microphoneActive, .reading = reading});
        }));
}

// Follows the same pattern as the readings: store each snapshot, emit only while recognition is
// active.
void SpeechInputSetupSession::subscribeSnapshots()
{
    QObject::disconnect(snapshots_);
    snapshots_ = connect(&recognition_->snapshots(), &SpeechRecognition::snapshotChanged, this,
                         guardQtCallback(QStringLiteral("speech_input_setup.snapshot"),
                                         [this](const SpeechRecognitionSnapshot& snapshot) {
                                             latestSnapshot_ = snapshot;
                                             if (activeAudio_ == ActiveAudio::speechRecognition)
                                                 emitState({.status = SpeechInputSetupStatus::speechRecognitionActive,
                                                            .snapshot = snapshot});
                                         }));
}

void SpeechInputSetupSession::dropSubscriptions()
{
    // Disconnecting a connection that was never made or is already gone does nothing, so this may
    // run at any time and more than once.
    QObject::disconnect(readings_);
    QObject::disconnect(snapshots_);
}

} // namespace kelmora
