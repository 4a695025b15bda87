/*
 * Turns the states of the speech set-up session, the current voice selection session and the
 * application store into one page. Their signals update fields and end in refresh(), which
 * rebuilds the page and emits changed(); the stage is not stored but worked out anew from the
 * sessions, the acknowledgement flags and an optional override. syncVoiceFlow() queues the work
 * that fits the voice session to the stage, so a page can appear before its session exists.
 * Coroutines that use the controller after a wait check a QPointer first, since the controller may
 * be gone by then.
 */
#include "app/screens/setup/onboarding/onboarding_screen_controller.h"

#include "app/channels/contracts/capability_failure_code.h"
#include "app/channels/contracts/voice_catalog_handoff_diagnostics.h"
#include "app/core/state/application_state_store.h"
#include "app/core/state/stored_configuration.h"
#include "app/screens/setup/onboarding/onboarding_debug_presentation.h"
#include "app/screens/setup/onboarding/onboarding_presentation_mapping.h"
#include "app/speech/input/speech_input_service.h"
#include "app/speech/onboarding/onboarding_service.h"
#include "app/speech/output/speech_output_service.h"
#include "app/speech/output/voice_preview_session.h"
#include "app/speech/voices/voice_catalog_service.h"
#include "app/speech/voices/voice_selection_service.h"
#include "base/detached_task.h"
#include "base/error_description.h"
#include "base/errors.h"

#include <QPointer>

namespace kelmora {
namespace {

using Action = OnboardingPresentationAction;
using Check = QCoro::Task<void> (SpeechInputSetupSession::*)();

// The state used whenever no session's own state applies: after a session is let go or found
// stale, and until the next one supplies its own.
VoiceSelectionState loadingVoiceState()
{
    return VoiceSelectionState{};
}

QString errorTypeOf(std::exception_ptr failure)
{
    return ErrorDescription::of(std::move(failure)).errorType;
}

// No failure gives no code, a capability failure gives its own code, and anything else falls back
// to the name of its error type.
std::optional<QString> previewErrorCode(std::exception_ptr failure)
{
    if (!failure)
        return std::nullopt;
    if (std::optional<QString> code = capabilityFailureCode(failure))
        return code;
    return errorTypeOf(failure);
}

// The set-up session shows a check's failure as its own state, so the page follows that.
QCoro::Task<void> runCheck(std::shared_ptr<SpeechInputSetupSession> flow, Check check)
{
    try {
        // The call stands inside the try as well, so a check that throws before returning its task
        // is swallowed like one that fails while awaited. The by-value `flow` keeps the session
        // alive until the check ends.
        QCoro::Task<void> running = (flow.get()->*check)();
        co_await std::move(running);
    } catch (...) {
    }
}

} // namespace

OnboardingScreenController::OnboardingScreenController(OnboardingScreenRequest request, QObject* parent)
    : QObject(parent)
    , services_(request.services)
    , exits_(std::move(request.exits))
    , dialect_(request.dialect)
    , gender_(request.gender)
{
    // Each connection is kept in listeners_, so that dispose() can cut them while the controller
    // object itself still exists.
    listeners_.append(connect(
        &services_.store, &ApplicationStateStore::changed, this,
        guardQtCallback(QStringLiteral("onboarding_screen.application_changed"), [this] { storeOrCatalogChanged(); })));
    listeners_.append(connect(&services_.voiceCatalog, &VoiceCatalogService::changed, this,
                              guardQtCallback(QStringLiteral("onboarding_screen.installed_voices_changed"),
                                              [this] { storeOrCatalogChanged(); })));
    speechFlow_ = services_.speechInput.startSetup(services_.store, dialect_);
    listeners_.append(
        connect(speechFlow_.get(), &SpeechInputSetupSession::stateChanged, this,
                guardQtCallback(QStringLiteral("onboarding_screen.speech_state"),
                                [this](const SpeechInputSetupSessionState& state) { speechStateChanged(state); })));
    voicePreview_ = services_.speechOutput.startVoicePreviewSession();
    listeners_.append(
        connect(voicePreview_.get(), &VoicePreviewSession::changed, this,
                guardQtCallback(QStringLiteral("onboarding_screen.preview_changed"), [this] { previewChanged(); })));
    services_.handoffDiagnostics.initialize();
    // Must follow startSetup(), because stage() reads speechFlow_. Nobody can be connected to
    // changed() yet; the call is there so that presentation() is filled when the constructor
    // returns.
    refresh();
}

OnboardingScreenController::~OnboardingScreenController()
{
    dispose();
}

void OnboardingScreenController::dispose()
{
    // The owner may dispose early and the destructor calls this again; the second call does
    // nothing.
    if (disposed_)
        return;
    // Set before the teardown, so that a state sent by a closing session is turned away by
    // voiceStateChanged() and refresh().
    disposed_ = true;
    for (const QMetaObject::Connection& listener : std::as_const(listeners_))
        disconnect(listener);
    listeners_.clear();
    // The detached tasks capture their own shared pointers, not the controller, so both sessions
    // can finish stopping after the controller is destroyed.
    const std::shared_ptr<VoicePreviewSession> preview = voicePreview_;
    runDetached([preview]() { return preview->stopAndClear(); }, QStringLiteral("onboarding_screen.preview_stop"));
    preview->dispose();
    const std::shared_ptr<SpeechInputSetupSession> flow = speechFlow_;
    runDetached([flow]() { return flow->dispose(); }, QStringLiteral("onboarding_screen.speech_dispose"));
    disposeVoiceFlow();
}

UserConfiguration OnboardingScreenController::configuration() const
{
    return requireStoredConfiguration(services_.store);
}

EnglishDialect OnboardingScreenController::dialect() const
{
    // A dialect given in the request wins for the whole life of the wizard. Without one the value
    // follows the store, so a change of the current dialect there also changes the key of the
    // voice step.
    return dialect_ ? *dialect_ : configuration().currentEnglishDialect;
}

OnboardingStage OnboardingScreenController::stage() const
{
    // The override is set only by Back from the male voice step, and wins over everything the
    // sessions and the store say until it is reset.
    if (stageOverride_)
        return *stageOverride_;
    // The store hears of a passed check before the session reports it passed: while the pass
    // is being saved the check keeps its stage, so the page does not flicker ahead and back.
    SpeechInputSetupStatus status = speechFlow_->state().status;
    if (status == SpeechInputSetupStatus::savingMicrophoneConfirmation)
        status = SpeechInputSetupStatus::microphoneConfirmed;
    else if (status == SpeechInputSetupStatus::savingSpeechRecognitionConfirmation)
        status = SpeechInputSetupStatus::completed;
    return services_.onboarding.resolveStage({.microphoneResultAcknowledged = continuedToSpeech_,
                                              .setupStatus = status,
                                              .speechResultAcknowledged = continuedToVoices_,
                                              .dialect = dialect_,
                                              .gender = gender_});
}

// The (dialect, gender) the current stage needs a session for, or none outside the voice steps. On
// the male step with the US dialect it is {us, male}; the sync compares this with voiceFlowKey_ to
// decide between keeping, replacing and dropping the session.
std::optional<OnboardingScreenController::VoiceRoleKey> OnboardingScreenController::requiredVoiceKey() const
{
    switch (stage()) {
    case OnboardingStage::femaleVoice:
        return VoiceRoleKey{dialect(), TutorVoiceGender::female};
    case OnboardingStage::maleVoice:
        return VoiceRoleKey{dialect(), TutorVoiceGender::male};
    default:
        return std::nullopt;
    }
}

OnboardingPresentationState OnboardingScreenController::livePresentation() const
{
    const OnboardingStage current = stage();
    const EnglishDialect pageDialect = dialect();
    LiveOnboardingPageInputs inputs{.stage = current,
                                    .dialect = pageDialect,
                                    .voiceChangeOnly = voiceChangeOnly(),
                                    .setup = speechFlow_->state(),
                                    .voiceState = voiceState_,
                                    .frozenQuietMicrophone = frozenQuietMicrophone_,
                                    .settingsUnavailable = settingsUnavailable_};
    // Only the summary shows saved voices, so only then are they looked up. Both ids come from one
    // copy of the configuration and so belong together.
    if (current == OnboardingStage::summary) {
        const UserConfiguration saved = configuration();
        inputs.femaleVoice = services_.voiceCatalog.savedVoice(TutorVoiceGender::female,
                                                               saved.voiceId(pageDialect, TutorVoiceGender::female));
        inputs.maleVoice = services_.voiceCatalog.savedVoice(TutorVoiceGender::male,
                                                             saved.voiceId(pageDialect, TutorVoiceGender::male));
    }
    return liveOnboardingPresentation(inputs);
}

void OnboardingScreenController::readLaunchDebug()
{
    json::Json map = launchDebugOf(services_.store.data());
    // The same map gives the same page: a bad one is journalled once, not at every rebuild.
    if (launchDebug_ == map)
        return;
    // Stored before it is interpreted, so a map that throws below also counts as seen.
    // launchDebug_ starts empty, which makes the first map count as new even if it has no entries.
    launchDebug_ = std::move(map);
    frozenQuietMicrophone_ = freezesQuietMicrophone(*launchDebug_);
    // Cleared first: if the new map asks for no page or cannot be read, the live page returns
    // instead of the previous frozen one.
    frozenPage_.reset();
    runGuarded(QStringLiteral("onboarding_screen.launch_debug"), [&] {
        if (const auto frozen = onboardingDebugPresentationRequest(*launchDebug_, voiceChangeOnly()))
            frozenPage_ = onboardingPresentationStateForDebug(*frozen);
    });
}

void OnboardingScreenController::refresh()
{
    if (disposed_)
        return;
    // Has to run before the page is built, as it decides whether frozenPage_ exists.
    readLaunchDebug();
    // A page that cannot be made (the configuration vanished) leaves the last one shown.
    runGuarded(QStringLiteral("onboarding_screen.refresh"), [&] {
        if (frozenPage_) {
            presentation_ = *frozenPage_;
            controlled_ = true;
        } else {
            // The page is assigned before the flag, so when livePresentation() throws neither
            // changes and the two still match.
            presentation_ = livePresentation();
            controlled_ = false;
        }
    });
    // Emitted even when building failed; listeners then read the kept page again.
    Q_EMIT changed();
}

void OnboardingScreenController::firstFrameShown()
{
    // The completion is not awaited; the session arrives through the queue and brings its own
    // refresh.
    if (!disposed_)
        syncVoiceFlow();
}

QCoro::Task<void> OnboardingScreenController::performPrimaryAction(OnboardingPresentationAction action)
{
    // A copy of its own keeps the set-up session alive through the waits below, even if the
    // controller is destroyed meanwhile.
    const std::shared_ptr<SpeechInputSetupSession> flow = speechFlow_;
    // Reaches the page with the next refresh. The cases that open a desktop place through
    // openDesktopPlace() or the voice session set it again from their result.
    settingsUnavailable_ = false;
    switch (action) {
    case Action::startMicrophone:
    case Action::retryMicrophone:
    case Action::recheckSettings:
        // These three actions serve both checks, so the stage picks one: on the microphone stage
        // the microphone test starts, on any other the speech test.
        if (stage() == OnboardingStage::microphone)
            co_await startMicrophone();
        else
            co_await startSpeech();
        break;
    case Action::stopMicrophone:
        co_await runCheck(flow, &SpeechInputSetupSession::finishMicrophoneTest);
        break;
    case Action::continueToSpeech:
        // The flag goes up before refresh(), since stage() reads it; the page therefore moves on
        // before the voice session is synchronised.
        continuedToSpeech_ = true;
        refresh();
        co_await syncVoiceFlow();
        break;
    case Action::openMicrophoneSettings:
    case Action::openSpeechSettings:
        co_await openDesktopPlace(flow->openDeniedPermissionSettings());
        break;
    case Action::startSpeech:
    case Action::retrySpeech:
        co_await startSpeech();
        break;
    case Action::stopSpeech:
        co_await runCheck(flow, &SpeechInputSetupSession::finishSpeechRecognitionTest);
        break;
    case Action::continueToVoices:
        // Starts a new handoff record. The flag is cleared and begin() called before the sync, so
        // that the events of this sync fall into the new record and its first end is accepted.
        voiceHandoffTerminalRecorded_ = false;
        services_.handoffDiagnostics.begin();
        continuedToVoices_ = true;
        refresh();
        co_await syncVoiceFlow();
        break;
    case Action::openSpeechLanguageSettings:
        // Awaited directly, not through openDesktopPlace(): a failure goes to the caller without
        // setting settingsUnavailable_.
        co_await flow->openDictationSettings();
        break;
    case Action::returnToSpeechIntro:
        co_await flow->cancel();
        break;
    case Action::openSoundInputSettings:
        co_await openDesktopPlace(flow->openSoundInputSettings());
        break;
    case Action::selectVoice:
        // A press that arrives when the shown state cannot be confirmed is ignored, not treated as
        // an error.
        if (voiceState_.canConfirm())
            co_await confirmVoice();
        break;
    case Action::retryVoiceSample:
        break;
    case Action::openVoiceSettings:
        // The local pointer keeps this session alive during the wait even if a sync replaces
        // voiceFlow_. Here the answer is a bool: false means nothing was opened and marks the
        // page.
        if (const std::shared_ptr<VoiceSelectionSession> voices = voiceFlow_) {
            QPointer<OnboardingScreenController> self(this);
            const bool opened = co_await voices->openDownloadSettings();
            if (self) {
                settingsUnavailable_ = !opened;
                refresh();
            }
        }
        break;
    case Action::finish: {
        // Copied out, because finishing may destroy the controller and exits_ with it while the
        // task still runs.
        const auto finished = exits_.onFinished;
        co_await finished();
        break;
    }
    }
}

void OnboardingScreenController::startPrimaryAction(OnboardingPresentationAction action)
{
    QPointer<OnboardingScreenController> self(this);
    runDetached(
        [self, action]() -> QCoro::Task<void> {
            // Checked when the task runs, not when the button is pressed, so a press followed by
            // disposal does nothing.
            if (self && !self->disposed_)
                co_await self->performPrimaryAction(action);
        },
        QStringLiteral("onboarding_screen.") + memberName(action));
}

QCoro::Task<void> OnboardingScreenController::openDesktopPlace(QCoro::Task<void> opening)
{
    QPointer<OnboardingScreenController> self(this);
    std::exception_ptr failure;
    try {
        co_await std::move(opening);
    } catch (...) {
        // The failure is held back so that the page is updated on both outcomes, then rethrown
        // below. Success clears the mark by the same assignment.
        failure = std::current_exception();
    }
    if (self) {
        settingsUnavailable_ = bool(failure);
        refresh();
    }
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<void> OnboardingScreenController::startMicrophone()
{
    // Withdraws an earlier Continue, so stage() no longer treats the microphone result as
    // acknowledged while the test is repeated.
    continuedToSpeech_ = false;
    refresh();
    co_await runCheck(speechFlow_, &SpeechInputSetupSession::startMicrophoneTest);
}

QCoro::Task<void> OnboardingScreenController::startSpeech()
{
    // Withdraws the acknowledgement of the speech result in the same way, before the page is
    // rebuilt and the test begins.
    continuedToVoices_ = false;
    refresh();
    co_await runCheck(speechFlow_, &SpeechInputSetupSession::startSpeechRecognitionTest);
}

QCoro::Task<void> OnboardingScreenController::back()
{
    QPointer<OnboardingScreenController> self(this);
    // Copied before any wait; after cancel() the controller may no longer be there to read it
    // from.
    const auto onBack = exits_.onBack;
    // A voice change has a single step, so Back leaves at once and does not cancel the speech
    // set-up.
    if (voiceChangeOnly()) {
        if (onBack)
            onBack();
        co_return;
    }
    const OnboardingStage current = stage();
    if (current == OnboardingStage::maleVoice) {
        // Nothing else has changed, so without the override stage() would give the male step
        // again.
        stageOverride_ = OnboardingStage::femaleVoice;
        refresh();
        co_await syncVoiceFlow();
        co_return;
    }
    if (current == OnboardingStage::femaleVoice) {
        continuedToVoices_ = false;
        // A female step reached by Back from the male one would otherwise hold Back on itself.
        stageOverride_.reset();
        // The comparison relies on the stages being declared in wizard order. With the
        // acknowledgement withdrawn, an earlier stage is shown if there is one; if stage() still
        // gives a voice step, control falls through to the exit.
        if (stage() < OnboardingStage::femaleVoice) {
            refresh();
            co_return;
        }
        // No earlier step of this wizard is left to show: Back leaves it.
    }
    const std::shared_ptr<SpeechInputSetupSession> flow = speechFlow_;
    co_await flow->cancel();
    // The exit is called only after the cancel has finished, and not if the wizard was disposed
    // during that wait.
    if (self && !self->disposed_ && onBack)
        onBack();
}

void OnboardingScreenController::startBack()
{
    QPointer<OnboardingScreenController> self(this);
    runDetached(
        [self]() -> QCoro::Task<void> {
            if (self && !self->disposed_)
                co_await self->back();
        },
        QStringLiteral("onboarding_screen.back"));
}

void OnboardingScreenController::selectVoice(const SystemVoice& voice)
{
    runGuarded(QStringLiteral("onboarding_screen.select_voice"), [&] {
        // The throw stays within runGuarded(), so a press without a voice session is journalled
        // and the page stays as it is.
        if (!voiceFlow_)
            throw StateError(QStringLiteral("A voice can be selected only on a voice step."));
        voiceFlow_->select(voice.id);
        services_.handoffDiagnostics.recordVoiceSelection({.event = QStringLiteral("voice_selected"),
                                                           .voiceId = voice.id,
                                                           .catalogCount = voiceState_.voices.size()});
        // Requested at every press, even of the voice already selected, which voiceStateChanged()
        // would pass over as no change.
        Q_EMIT voiceRowScrollRequested(voice.id);
    });
}

void OnboardingScreenController::setBasicConsent(bool given)
{
    runGuarded(QStringLiteral("onboarding_screen.basic_consent"), [&] {
        if (!voiceFlow_)
            return;
        // Consent is passed on only while a basic-quality voice is selected; with no selection or
        // a better voice the call has no effect.
        const std::optional<SystemVoice>& selected = voiceFlow_->state().selected;
        if (selected && selected->quality == VoiceQuality::basic)
            voiceFlow_->setBasicConsent(given);
    });
}

QCoro::Task<void> OnboardingScreenController::confirmVoice()
{
    // Everything needed after the save is copied first. Saving can change the store, and
    // storeOrCatalogChanged() may then reset voiceState_ and have voiceFlow_ replaced while
    // confirm() is still awaited.
    QPointer<OnboardingScreenController> self(this);
    VoiceCatalogHandoffDiagnostics& diagnostics = services_.handoffDiagnostics;
    const auto finished = exits_.onFinished;
    const bool changeOnly = voiceChangeOnly();
    const std::optional<QString> voiceId
        = voiceState_.selected ? std::optional<QString>(voiceState_.selected->id) : std::nullopt;
    const std::shared_ptr<VoiceSelectionSession> flow = voiceFlow_;
    std::exception_ptr failure;
    try {
        if (!flow)
            throw StateError(QStringLiteral("A voice can be confirmed only on a voice step."));
        co_await flow->confirm();
    } catch (...) {
        failure = std::current_exception();
    }
    // A failed save is recorded with the id taken beforehand and rethrown, so the wizard neither
    // leaves nor moves to another stage.
    if (failure) {
        diagnostics.recordVoiceSelection({.event = QStringLiteral("voice_confirmation"),
                                          .voiceId = voiceId,
                                          .outcome = QStringLiteral("failed"),
                                          .errorCode = errorTypeOf(failure)});
        std::rethrow_exception(failure);
    }
    diagnostics.recordVoiceSelection(
        {.event = QStringLiteral("voice_confirmation"), .voiceId = voiceId, .outcome = QStringLiteral("saved")});
    // This branch uses only local copies, so the exit runs even if the controller went away during
    // the save.
    if (changeOnly) {
        co_await finished();
        co_return;
    }
    if (!self || self->disposed_)
        co_return;
    // Ends a step held by Back. If the female step was reached from the male one, the stage is now
    // resolved from the stored choices again, and the sync fetches the session it needs.
    stageOverride_.reset();
    refresh();
    co_await syncVoiceFlow();
}

void OnboardingScreenController::speechStateChanged(const SpeechInputSetupSessionState& state)
{
    std::optional<PermissionInterruption> interruption;
    if (state.status == SpeechInputSetupStatus::microphonePermissionDenied)
        interruption = PermissionInterruption::microphone;
    else if (state.status == SpeechInputSetupStatus::speechRecognitionPermissionDenied)
        interruption = PermissionInterruption::speechRecognition;
    // Reports a denial only when its kind differs from the last one reported. Microphone denied
    // twice in a row gives one report; microphone, then speech recognition, then microphone gives
    // three. Other states in between do not reset this.
    if (interruption && interruption != reportedInterruption_) {
        reportedInterruption_ = interruption;
        const auto report = exits_.onPermissionInterrupted;
        const PermissionInterruption reported = *interruption;
        if (report)
            runDetached([report, reported]() { return report(reported); },
                        QStringLiteral("onboarding_screen.permission_interrupted"));
    }
    refresh();
}

void OnboardingScreenController::previewChanged()
{
    const std::optional<VoicePreviewAttempt>& attempt = voicePreview_->lastAttempt();
    // The preview session signals more than new attempts, so the sequence number filters them: an
    // attempt with the number recorded last is not recorded again.
    if (!attempt || attempt->sequence == lastPreviewAttempt_)
        return;
    lastPreviewAttempt_ = attempt->sequence;
    services_.handoffDiagnostics.recordVoiceSelection({.event = QStringLiteral("voice_preview"),
                                                       .voiceId = attempt->voiceId,
                                                       .attempt = 1,
                                                       .outcome = memberName(attempt->outcome),
                                                       .errorCode = previewErrorCode(attempt->error)});
}

// Queues a run and returns its completion: the actions await it, while the store listener and the
// first frame ignore it. The rejection handler holds the diagnostics directly, as these outlive
// the controller.
SharedCompletion<void> OnboardingScreenController::syncVoiceFlow()
{
    QPointer<OnboardingScreenController> self(this);
    VoiceCatalogHandoffDiagnostics* diagnostics = &services_.handoffDiagnostics;
    return voiceSync_.enqueue(
        [self]() -> QCoro::Task<void> {
            if (self)
                co_await self->runVoiceSync();
        },
        [diagnostics](std::exception_ptr) { diagnostics->record(QStringLiteral("sync_queue_rejected")); });
}

QCoro::Task<void> OnboardingScreenController::runVoiceSync()
{
    QPointer<OnboardingScreenController> self(this);
    services_.handoffDiagnostics.record(QStringLiteral("sync_queue_completed"));
    std::exception_ptr failure;
    try {
        co_await syncVoiceFlowNow();
    } catch (...) {
        failure = std::current_exception();
    }
    // The failure becomes an error state on the page and is not passed on, so an action awaiting
    // the sync does not fail because of it.
    if (failure && self)
        presentVoiceSyncError(failure);
}

QCoro::Task<void> OnboardingScreenController::syncVoiceFlowNow()
{
    services_.handoffDiagnostics.record(QStringLiteral("sync_enter"));
    if (disposed_)
        co_return;
    // Worked out when the run starts, not when it was queued, so a run that waited behind another
    // acts on the latest stage and may find nothing left to do.
    const std::optional<VoiceRoleKey> key = requiredVoiceKey();
    if (!key) {
        disposeVoiceFlow();
        co_return;
    }
    // The right session is already there and keeps its list and selection. A key cleared by
    // invalidateStaleVoicePresentation() never matches here, so a session marked stale is replaced
    // even if the stage has come back to it.
    if (voiceFlow_ && voiceFlowKey_ == key)
        co_return;

    // The old session leaves the fields before the new one exists. Its connection stays open until
    // the end, but voiceStateChanged() drops its states because it is no longer the one in
    // voiceFlow_.
    const std::shared_ptr<VoiceSelectionSession> oldSession = std::move(voiceFlow_);
    const QMetaObject::Connection oldStates = voiceFlowStates_;
    voiceFlow_.reset();
    voiceFlowKey_.reset();
    voiceFlowStates_ = {};
    voiceState_ = loadingVoiceState();
    Q_EMIT voiceListReset();

    const std::shared_ptr<VoiceSelectionSession> session
        = services_.voiceSelection.startSession(key->dialect, key->gender);
    services_.handoffDiagnostics.record(QStringLiteral("flow_created"));
    voiceFlow_ = session;
    voiceFlowKey_ = key;
    voiceState_ = session->state();
    // Seeded with the voice selected at the start, so that a first state with the same selection
    // does not count as a change and scroll the list.
    lastSelectedVoiceId_ = voiceState_.selected ? std::optional<QString>(voiceState_.selected->id) : std::nullopt;
    // Used only to compare identity. A raw pointer keeps the connection from owning the session
    // that sends the signal.
    const VoiceSelectionSession* emitter = session.get();
    const VoiceRoleKey sessionKey = *key;
    voiceFlowStates_ = connect(session.get(), &VoiceSelectionSession::stateChanged, this,
                               guardQtCallback(QStringLiteral("onboarding_screen.voice_state"),
                                               [this, emitter, sessionKey](const VoiceSelectionState& state) {
                                                   voiceStateChanged(emitter, sessionKey, state);
                                               }));
    // Shows the session's initial state before start() is called, which may already deliver new
    // ones.
    refresh();
    try {
        session->start();
    } catch (...) {
        // runVoiceSync() catches the rethrown error and presentVoiceSyncError() records the same
        // event; the terminal flag lets only the first through.
        recordVoiceHandoffEvent(QStringLiteral("terminal_error"));
        throw;
    }
    services_.handoffDiagnostics.record(QStringLiteral("start_called"));
    if (oldStates)
        disconnect(oldStates);
    if (oldSession)
        oldSession->dispose();
}

void OnboardingScreenController::disposeVoiceFlow()
{
    // The fields are emptied before the session is disposed, so a state it sends while closing no
    // longer matches voiceFlow_ and is ignored. Without a session only the shown state is reset.
    const std::shared_ptr<VoiceSelectionSession> session = std::move(voiceFlow_);
    const QMetaObject::Connection states = voiceFlowStates_;
    voiceFlow_.reset();
    voiceFlowKey_.reset();
    voiceFlowStates_ = {};
    voiceState_ = loadingVoiceState();
    if (session) {
        session->dispose();
        disconnect(states);
    }
}

// The key test covers a case the emitter test misses: a session found stale stays in voiceFlow_
// until the next sync, but its key is already cleared, so its states no longer reach the page.
void OnboardingScreenController::voiceStateChanged(const VoiceSelectionSession* emitter, VoiceRoleKey key,
                                                   const VoiceSelectionState& state)
{
    // A replaced session may still speak while it is torn down.
    if (disposed_ || voiceFlow_.get() != emitter || voiceFlowKey_ != key)
        return;
    voiceState_ = state;
    refresh();
    if (state.error)
        services_.handoffDiagnostics.recordVoiceSelection({.event = QStringLiteral("catalog_error"),
                                                           .catalogCount = state.voices.size(),
                                                           .errorCode = errorTypeOf(state.error)});
    else
        services_.handoffDiagnostics.recordVoiceSelection(
            {.event = QStringLiteral("catalog_available"), .catalogCount = state.voices.size()});
    recordVoiceHandoffTerminal(state);
    const std::optional<QString> selectedId
        = state.selected ? std::optional<QString>(state.selected->id) : std::nullopt;
    // Scrolls only to a selection that differs from the last one. Going from voice A to none
    // scrolls nowhere, but clears the memory, so choosing A again does scroll.
    if (selectedId && selectedId != lastSelectedVoiceId_)
        Q_EMIT voiceRowScrollRequested(*selectedId);
    lastSelectedVoiceId_ = selectedId;
}

void OnboardingScreenController::storeOrCatalogChanged()
{
    if (disposed_)
        return;
    // The order matters: the stale list is dropped first, so that refresh() does not show one
    // role's voices on another role's step, and the sync then brings the proper session.
    invalidateStaleVoicePresentation();
    refresh();
    syncVoiceFlow();
}

void OnboardingScreenController::invalidateStaleVoicePresentation()
{
    // Only the key and the shown state are cleared; the session itself is left for the queued sync
    // to dispose. With a {us, female} session and a stage that now needs {us, male}, the page
    // shows the loading state until then.
    if (voiceFlow_ && voiceFlowKey_ != requiredVoiceKey()) {
        voiceFlowKey_.reset();
        voiceState_ = loadingVoiceState();
        Q_EMIT voiceListReset();
    }
}

void OnboardingScreenController::presentVoiceSyncError(std::exception_ptr failure)
{
    // If the wizard has left the voice steps by the time the failure arrives, there is no page to
    // show it on.
    if (disposed_ || !requiredVoiceKey())
        return;
    // Built from a new state, because a sync can fail before there is any session to take one
    // from; the failed page therefore carries no voices and no selection.
    VoiceSelectionState failed;
    failed.loading = false;
    failed.error = failure;
    voiceState_ = failed;
    refresh();
    recordVoiceHandoffEvent(QStringLiteral("terminal_error"));
}

void OnboardingScreenController::recordVoiceHandoffTerminal(const VoiceSelectionState& state)
{
    // Loading without an error is not an end yet. An error counts as one even while loading; after
    // that, a list with voices ends as terminal_list and an empty one as terminal_settings.
    if (state.loading && !state.error)
        return;
    if (state.error)
        recordVoiceHandoffEvent(QStringLiteral("terminal_error"));
    else if (!state.voices.isEmpty())
        recordVoiceHandoffEvent(QStringLiteral("terminal_list"));
    else
        recordVoiceHandoffEvent(QStringLiteral("terminal_settings"));
}

void OnboardingScreenController::recordVoiceHandoffEvent(const QString& event)
{
    // Only the first end of a handoff is recorded. If a list arrives and a later state carries an
    // error, the error is not added, until continueToVoices opens a new record.
    if (voiceHandoffTerminalRecorded_)
        return;
    voiceHandoffTerminalRecorded_ = true;
    services_.handoffDiagnostics.record(event);
    services_.handoffDiagnostics.complete();
}

} // namespace kelmora
