/*
 * Joins the conversation session, the daily usage, the stored data and the profile edit into one
 * set of fields, from which props() builds what the view shows. Input from the view starts
 * detached coroutines on the session; the session answers through its states, and
 * sessionStateChanged() turns these into composer modes, drafts and scrolling. Changes end in
 * rebuild(), which emits changed() until dispose() has run. Coroutines that touch the controller
 * after a wait first check that it is alive and mounted.
 */
#include "app/screens/conversation/conversation_screen_controller.h"

#include "app/components/foundation/frame_scheduler.h"
#include "app/conversation/client/daily_usage_limit.h"
#include "app/conversation/guards/learner_message_limit.h"
#include "app/conversation/session/conversation_service.h"
#include "app/conversation/session/conversation_session.h"
#include "app/conversation/session/conversation_settings_session.h"
#include "app/core/state/application_state_store.h"
#include "app/screens/conversation/composer_draft.h"
#include "app/screens/conversation/conversation_screen_props.h"
#include "app/screens/conversation/conversation_screen_seeds.h"
#include "app/screens/conversation/fresh_greeting_notice.h"
#include "app/screens/conversation/history/conversation_history_end_scroller.h"
#include "app/speech/input/profile_speech_input_session.h"
#include "app/texts/app_localizations.h"
#include "app/texts/daily_usage_texts.h"
#include "app/texts/shared_english_texts.h"
#include "base/detached_task.h"
#include "base/text.h"

#include <algorithm>

namespace kelmora {
namespace {

bool isOneOf(ConversationStatus status, std::initializer_list<ConversationStatus> statuses)
{
    return std::find(statuses.begin(), statuses.end(), status) != statuses.end();
}

// A history of nothing but dialect change markers does not count as an exchange, so it does not
// hold back the greeting.
bool holdsExchange(const TurnList& turns)
{
    return std::any_of(turns.begin(), turns.end(),
                       [](const ConversationTurn& turn) { return !turn.isDialectChangeMarker(); });
}

} // namespace

// The order matters: the translations take the session and the scroller, and the profile edit
// takes the translations, the sessions and the profile draft. Opening speech is scheduled at the
// end, once the signals are connected.
ConversationScreenController::ConversationScreenController(ConversationScreenServices services,
                                                           ConversationScreenExits exits,
                                                           ConversationScreenRequest request, QObject* parent)
    : QObject(parent)
    , services_(std::move(services))
    , exits_(std::move(exits))
    , tutor_(std::move(request.tutor))
    , context_(std::move(request.context))
    , suppressFreshGreeting_(request.suppressFreshGreeting)
{
    messageDraft_ = new ComposerDraft(this);
    profileDraft_ = new ComposerDraft(this);
    // The callbacks read the controller's live state, so the scroller learns of dictation and
    // disposal without being told.
    historyEndScroller_ = new ConversationHistoryEndScroller(
        {.frames = services_.frames,
         .isPaused =
             [this] {
                 return isOneOf(fields_.sessionState.status,
                                {ConversationStatus::listening, ConversationStatus::recognizing});
             },
         .isMounted = [this] { return mounted(); }},
        this);
    // The seeds go into the fields, the drafts and the store before the store's changes are
    // connected, so seeding does not run dataChanged() on a half-built controller.
    const ConversationScreenSeeds seeds = conversationScreenSeeds(launchDebugOf(services_.store.data()));
    applyConversationScreenSeeds(seeds, services_.store,
                                 {.fields = fields_, .messageDraft = *messageDraft_, .profileDraft = *profileDraft_});

    usage_ = &services_.conversationService.dailyLimit();
    // Seeded before the listener is added, so this does not call usageChanged(). The scope is an
    // optional within an optional; value_or turns a missing outer one into an empty inner one.
    if (seeds.seedsDailyUsage())
        usage_->seedControlledCapture(seeds.dailyRemainingSeconds, seeds.dailyLimitScope.value_or(std::nullopt));
    // This is no Qt connection and does not end with the object. The QPointer covers a late call,
    // and dispose() removes the listener.
    usageListener_ = usage_->addListener([alive = QPointer(this)] {
        if (alive)
            runGuarded(QStringLiteral("conversation_screen.usage"), [&] { alive->usageChanged(); });
    });
    const QMetaObject::Connection lowTime = connect(
        usage_, &DailyUsageLimit::lowTimeNotice, this,
        guardQtCallback(QStringLiteral("conversation_screen.low_time"), [this] {
            if (mounted())
                Q_EMIT announcementRequested(DailyUsageTexts(services_.localizations()).lowTimeAnnouncement());
        }));

    // Captures the frame scheduler rather than the controller, so the session can hold on to this
    // callback without depending on the controller's life.
    ConversationService::BeforeWaiting beforeWaiting = [frames = &services_.frames] { return frames->nextFrame(); };
    // std::get throws for a context of another type, so the training branch is taken only after
    // isTraining(). One branch runs, so the callback is moved once.
    session_ = isTraining()
        ? services_.conversationService.startTrainingConversation(
            std::get<TrainingConversationContext>(context_).trainingSourceTurnId, tutor_, std::move(beforeWaiting))
        : services_.conversationService.startMainConversation(tutor_, std::move(beforeWaiting));
    translations_ = std::make_unique<ConversationScreenTranslations>(
        ConversationScreenTranslationParts{.session = session_,
                                           .fields = fields_.translations,
                                           .historyEnd = *historyEndScroller_,
                                           .learnerLanguageTag = services_.learnerLanguageTag});
    connect(translations_.get(), &ConversationScreenTranslations::changed, this,
            &ConversationScreenController::rebuild);
    // The second argument identifies the owner of the hook; dispose() clears it with the same
    // pointer.
    session_->setFreshGreetingEndHook(
        [alive = QPointer(this)] {
            if (alive)
                alive->endFreshGreetingForSend();
        },
        this);
    // Captures the session itself, as the entry work needs nothing from the controller.
    if (request.freshConversationEntry && !isTraining())
        afterFirstFrame(QStringLiteral("conversation_screen.entry"),
                        [session = session_] { return session->startNewConversationEntry(); });

    settings_ = services_.conversationService.startSettings();
    profileSpeechInput_ = services_.conversationService.startProfileInput();
    // The edit shares the fields, so its composer mode and microphone reading are the ones the
    // message dictation uses. It has a draft of its own, which leaves an unsent message untouched.
    profileEdit_ = std::make_unique<ConversationProfileEdit>(
        ConversationProfileEditParts{.store = services_.store,
                                     .localizations = services_.localizations,
                                     .tutorVoiceGender = tutor_.voiceGender,
                                     .session = session_,
                                     .settings = settings_,
                                     .speechInput = profileSpeechInput_,
                                     .fields = fields_,
                                     .draft = *profileDraft_,
                                     .translations = *translations_,
                                     .historyEnd = *historyEndScroller_});
    connect(profileEdit_.get(), &ConversationProfileEdit::changed, this, &ConversationScreenController::rebuild);
    connect(profileEdit_.get(), &ConversationProfileEdit::focusReleased, this,
            &ConversationScreenController::focusReleased);
    // Delayed by a frame so that the field is laid out after the rebuild before it takes the
    // focus.
    connect(profileEdit_.get(), &ConversationProfileEdit::composerFocusRequested, this,
            &ConversationScreenController::requestComposerFocusAfterFrame);
    storeChanges_ = connect(&services_.store, &ApplicationStateStore::changed, this,
                            guardQtCallback(QStringLiteral("conversation_screen.data"), [this] { dataChanged(); }));

    const QMetaObject::Connection states
        = connect(session_.get(), &ConversationSession::stateChanged, this,
                  guardQtCallback(QStringLiteral("conversation_screen.session_state"),
                                  [this](const ConversationState& state) { sessionStateChanged(state); }));
    const QMetaObject::Connection snapshots
        = connect(session_.get(), &ConversationSession::speechSnapshotReceived, this,
                  guardQtCallback(QStringLiteral("conversation_screen.speech_snapshot"),
                                  [this](const SpeechRecognitionSnapshot& snapshot) {
                                      // Readings can arrive often; they change the level shown and
                                      // leave the composer mode alone.
                                      if (!mounted())
                                          return;
                                      fields_.reading = snapshot.reading;
                                      rebuild();
                                  }));
    // Kept so that dispose() can cut them before it disposes the session.
    subscriptions_ = {lowTime, snapshots, states};

    scheduleFreshGreeting();
    if (!session_->history().isEmpty())
        historyEndScroller_->revealAfterLayout();
    // The opening is spoken just for a training conversation that has no turns yet and has some
    // text to speak.
    if (isTraining() && session_->history().isEmpty()
        && !text::isBlank(session_->openingUserMessage().value_or(QString())))
        afterFirstFrame(QStringLiteral("conversation_screen.training_opening"),
                        [session = session_] { return session->speakTrainingOpening(); });
    if (request.replyToSpeakAfterAdvertisement)
        afterFirstFrame(QStringLiteral("conversation_screen.reply_after_advertisement"),
                        [session = session_, reply = *request.replyToSpeakAfterAdvertisement] {
                            return session->speakTurnAfterAdvertisement(reply);
                        });
}

// Covers an owner that did not call dispose(); a second call returns at once.
ConversationScreenController::~ConversationScreenController()
{
    dispose();
}

bool ConversationScreenController::isTraining() const
{
    return std::holds_alternative<TrainingConversationContext>(context_);
}

QString ConversationScreenController::freshGreeting() const
{
    const std::optional<ApplicationState> data = services_.store.data();
    // Until the stored data is there, the tutor's greeting at index 0 is used.
    return tutor_.greetingAt(data ? data->greetingIndexFor(tutor_.id) : 0);
}

// Builds the props afresh from the current state. After dispose() the drafts are gone and their
// pointers null, hence the empty strings.
ConversationScreenProps ConversationScreenController::props() const
{
    const std::optional<QString> openingMessage = session_->openingUserMessage();
    return conversationScreenProps({.fields = fields_,
                                    .messageDraft = messageDraft_ ? messageDraft_->text() : QString(),
                                    .profileDraft = profileDraft_ ? profileDraft_->text() : QString(),
                                    .turns = session_->history(),
                                    .training = isTraining(),
                                    .greeting = freshGreeting(),
                                    .openingMessage = openingMessage,
                                    .usage = usage_->view()});
}

bool ConversationScreenController::turnInFlight() const
{
    // The namespace is needed: without it the name would find this member function, which takes no
    // arguments.
    return kelmora::turnInFlight(fields_.sessionState);
}

bool ConversationScreenController::focusActionsAvailable() const
{
    return kelmora::focusActionsAvailable(fields_, usage_->view());
}

void ConversationScreenController::rebuild()
{
    if (mounted())
        Q_EMIT changed();
}

// The operation is called inside the frame callback, so no work starts if the screen has been
// disposed by then. Its failure is dropped, since the screen can go on without it.
void ConversationScreenController::afterFirstFrame(QString context, std::function<QCoro::Task<void>()> operation)
{
    services_.frames.afterFrame(this, [this, context = std::move(context), operation = std::move(operation)] {
        if (mounted())
            runDetached(ignoringFailure(operation()), context);
    });
}

void ConversationScreenController::scheduleFreshGreeting()
{
    if (isTraining() || suppressFreshGreeting_ || holdsExchange(session_->history())) {
        logNotice(QStringLiteral("sequence_not_scheduled"),
                  suppressFreshGreeting_ ? QStringLiteral("navigation_suppressed")
                                         : QStringLiteral("existing_history"));
        return;
    }
    // False from here until the greeting ends, fails or is interrupted. Other methods read it to
    // tell whether a greeting is still pending.
    fields_.audioIdle = false;
    logNotice(QStringLiteral("sequence_scheduled"), QStringLiteral("greeting"));
    session_->markSpeechLatency(QStringLiteral("screen_init"));
    // Speech waits for a frame. The latency mark is set before the mounted check, so it is
    // recorded for a screen that was left at once too.
    services_.frames.afterFrame(this, [this] {
        session_->markSpeechLatency(QStringLiteral("greeting_frame"));
        if (mounted())
            runDetached(speakFreshGreeting(), QStringLiteral("conversation_screen.greeting"));
    });
}

// Reads the tutor from the controller; speakFreshGreeting() logs with its own copies instead, as
// it may run on without it.
void ConversationScreenController::logNotice(const QString& event, const QString& stage, std::exception_ptr error) const
{
    logFreshGreetingNotice({.event = event, .tutorId = tutor_.id, .stage = stage, .error = std::move(error)});
}

void ConversationScreenController::dependenciesChanged()
{
    if (!mounted())
        return;
    translations_->learnerLanguageSeen(services_.learnerLanguageTag());
    // The exchange empties the seeded error as it reads it, so later changes of the dependencies
    // do not bring it back. The text is made here because it comes from the localizations.
    if (const std::optional<ProfileEdit> edit = std::exchange(fields_.seeded.pendingProfileInputError, std::nullopt))
        fields_.profileEdit.error = profileEdit_->inputError(*edit);
    rebuild();
}

// Works in three stages: it notes what depends on the old state, brings the fields in line with
// the new one, and after the rebuild starts what follows from it, such as scrolling.
void ConversationScreenController::sessionStateChanged(const ConversationState& state)
{
    // A seeded waiting screen must stay as it is, so live states are ignored for it.
    if (!mounted() || fields_.seeded.frozenWaiting)
        return;
    // Read before the resets below. An action message did not come from the composer, so its
    // states must leave the learner's draft alone.
    const bool actionPending = fields_.pendingActionMessage.has_value();
    const bool spokenTurn = state.status == ConversationStatus::speaking && state.turn.has_value();
    // A failure card stands at the history's end, like a new turn.
    const bool newlyFailed
        = state.status == ConversationStatus::failed && fields_.sessionState.status != ConversationStatus::failed;
    fields_.sessionState = state;
    // The session gives the text back, so it returns to the composer unless it was an action
    // message.
    if (state.restoreDraft) {
        if (!actionPending)
            messageDraft_->setTextWithCaretAtEnd(state.text);
        fields_.pendingActionMessage.reset();
        fields_.composerMode = ComposerMode::idle;
    }
    if (spokenTurn) {
        if (!actionPending)
            replaceSubmittedComposerDraft();
        fields_.composerMode = ComposerMode::idle;
    }
    if (state.status == ConversationStatus::listening)
        fields_.composerMode = ComposerMode::recording;
    // Moves on from recording alone: if the dictation was already cancelled and the mode is idle,
    // a late recognizing state does not revive it.
    if (state.status == ConversationStatus::recognizing && fields_.composerMode == ComposerMode::recording)
        fields_.composerMode = ComposerMode::awaitingTranscript;
    if (state.status == ConversationStatus::failed && isDictating(fields_.composerMode))
        fields_.composerMode = ComposerMode::idle;
    // An idle session with speech feedback means that the dictation ended without a usable result,
    // so the composer must not stay in a dictation mode.
    if (state.status == ConversationStatus::idle && state.speechFeedback != SpeechInputFeedback::none
        && isDictating(fields_.composerMode))
        fields_.composerMode = ComposerMode::idle;
    // By now the session has the message, so the draft is emptied; a later restoreDraft can bring
    // the text back.
    if (state.status == ConversationStatus::waiting) {
        fields_.clearOpen = false;
        if (!actionPending)
            messageDraft_->clear();
    }
    // The pending action survives a failure because retryFailedMessage() sends it again from
    // there. In a status outside this list, such as speaking or idle, it is over.
    if (!isOneOf(state.status,
                 {ConversationStatus::sending, ConversationStatus::waiting, ConversationStatus::saving,
                  ConversationStatus::failed}))
        fields_.pendingActionMessage.reset();
    rebuild();

    // Dictation is stopped as soon as the heard text reaches the limit, not one character past it.
    // A profile edit has its own dictation and is left out.
    if (state.status == ConversationStatus::listening && fields_.profileEdit.edit == ProfileEdit::none
        && fields_.composerMode == ComposerMode::recording && learnerMessageLength(state.text) >= learnerMessageLimit)
        runDetached(stopRecording(), QStringLiteral("conversation_screen.dictation_stop"));
    // Asked for after the rebuild, so that the new turn or failure card is part of the layout to
    // be revealed.
    if (spokenTurn)
        historyEndScroller_->revealAfterLayout(true);
    else if (newlyFailed)
        historyEndScroller_->revealAfterLayout();
    // Happens at most once for this controller, as nothing here sets the flag back, and it needs a
    // turn whose reply can be passed on.
    if (state.advertisementDue && !fields_.advertisementHandedOver && state.turn) {
        // Set first: a navigator that fails is not asked again.
        fields_.advertisementHandedOver = true;
        exits_.showAdvertisementAfterCompletedTurn(state.turn->tutorReply);
    }
}

void ConversationScreenController::usageChanged()
{
    if (!mounted())
        return;
    // An open mode menu offers actions that cannot be sent once the day's usage is blocked.
    if (usage_->view().blocks())
        fields_.modeMenuOpen = false;
    rebuild();
}

void ConversationScreenController::dataChanged()
{
    if (!mounted())
        return;
    const TurnList history = session_->history();
    // Turns that arrive from the store while a greeting is pending show that the conversation is
    // not new, so the greeting no longer counts as running.
    if (!fields_.audioIdle && holdsExchange(history)) {
        logNotice(QStringLiteral("sequence_interrupted"), QStringLiteral("restored_history"));
        fields_.audioIdle = true;
    }
    translations_->historyChanged(history);
    rebuild();
}

void ConversationScreenController::requestComposerFocusAfterFrame()
{
    services_.frames.afterFrame(this, [this] {
        if (mounted())
            Q_EMIT composerFocusRequested();
    });
}

// Swaps in a new draft object instead of clearing the old one. The caller rebuilds afterwards, and
// the old draft lives one more frame because the composer's field may still be using it.
void ConversationScreenController::replaceSubmittedComposerDraft()
{
    const QPointer<ComposerDraft> submitted = messageDraft_;
    messageDraft_ = new ComposerDraft(this);
    services_.frames.afterFrame(this, [this, submitted] {
        // The QPointer is null if the parent has already deleted the draft, and deleting null does
        // nothing.
        delete submitted.data();
        if (mounted())
            Q_EMIT composerFocusRequested();
    });
}

// Called by the session when the learner sends. It ends the waiting state of the screen; the
// speech itself belongs to the session.
void ConversationScreenController::endFreshGreetingForSend()
{
    if (fields_.audioIdle)
        return;
    logNotice(QStringLiteral("sequence_interrupted"), QStringLiteral("learner_sent_message"));
    if (!mounted())
        return;
    fields_.audioIdle = true;
    rebuild();
}

QCoro::Task<void> ConversationScreenController::speakFreshGreeting()
{
    // The greeting may outlive the screen: it then only writes its last line.
    const QPointer<ConversationScreenController> alive(this);
    // What is needed after the wait is copied into locals, because the members are gone if the
    // controller is destroyed meanwhile.
    const std::shared_ptr<ConversationSession> session = session_;
    const QString tutorId = tutor_.id;
    // The tutor's greeting comes first, then the title and the body of the names notice, handed
    // over as one plan.
    const QStringList texts{freshGreeting(), sharedText(SharedText::namesNoticeSpokenTitle),
                            sharedText(SharedText::namesNoticeBody)};
    logFreshGreetingNotice(
        {.event = QStringLiteral("sequence_started"), .tutorId = tutorId, .stage = QStringLiteral("greeting")});
    try {
        co_await session->speakFreshGreetingPlan(texts);
    } catch (...) {
        // Logged and not passed on, so a failed greeting also reaches the code below and frees the
        // screen.
        logFreshGreetingNotice({.event = QStringLiteral("speech_failed"),
                                .tutorId = tutorId,
                                .stage = QStringLiteral("active"),
                                .error = std::current_exception()});
    }
    if (alive && alive->mounted()) {
        alive->fields_.audioIdle = true;
        alive->rebuild();
    }
    logFreshGreetingNotice(
        {.event = QStringLiteral("sequence_finished"), .tutorId = tutorId, .stage = QStringLiteral("complete")});
}

// Processing goes to stopRecording() too, so a press while the microphone is still starting
// cancels the start.
void ConversationScreenController::microphone()
{
    if (fields_.composerMode == ComposerMode::recording || fields_.composerMode == ComposerMode::processing)
        runDetached(stopRecording(), QStringLiteral("conversation_screen.dictation_stop"));
    else
        runDetached(startRecording(), QStringLiteral("conversation_screen.dictation_start"));
}

QCoro::Task<void> ConversationScreenController::startRecording()
{
    if (!mounted() || fields_.composerMode == ComposerMode::recording
        || fields_.composerMode == ComposerMode::processing)
        co_return;
    const QPointer<ConversationScreenController> alive(this);
    Q_EMIT focusReleased();
    if (!fields_.audioIdle)
        logNotice(QStringLiteral("sequence_interrupted"), QStringLiteral("learner_started_recording"));
    fields_.reading = MicrophoneReading::silent();
    // Set before the wait, so that a second press is taken for a stop and not for another start.
    fields_.composerMode = ComposerMode::processing;
    rebuild();
    const std::shared_ptr<ConversationSession> session = session_;
    try {
        // Success sets no mode here: the session's listening state does it in
        // sessionStateChanged().
        co_await session->startSpeechInput();
    } catch (...) {
        // The session's state carries the speech feedback.
        if (alive && alive->mounted()) {
            fields_.composerMode = ComposerMode::idle;
            rebuild();
        }
    }
}

QCoro::Task<void> ConversationScreenController::stopRecording()
{
    if (!mounted())
        co_return;
    const QPointer<ConversationScreenController> alive(this);
    const std::shared_ptr<ConversationSession> session = session_;
    // In these modes there is no recording left to stop, so what is pending is cancelled. The mode
    // turns idle before the wait for a prompt response, and no member is used after it.
    if (fields_.composerMode == ComposerMode::processing || fields_.composerMode == ComposerMode::awaitingTranscript) {
        fields_.composerMode = ComposerMode::idle;
        rebuild();
        co_await ignoringFailure(session->cancelPendingSpeechInput());
        co_return;
    }
    if (fields_.composerMode != ComposerMode::recording)
        co_return;
    // Marks the wait for the text, so a further stop during it takes the cancelling branch above.
    fields_.composerMode = ComposerMode::awaitingTranscript;
    rebuild();
    QString transcript;
    try {
        transcript = co_await session->stopSpeechInput();
    } catch (...) {
        if (alive && alive->mounted()) {
            fields_.composerMode = ComposerMode::idle;
            rebuild();
        }
        co_return;
    }
    // The controller may have been disposed during the wait, which deletes the drafts; this check
    // must stand before the draft is used.
    if (!alive || !alive->mounted())
        co_return;
    messageDraft_->setTextWithCaretAtEnd(transcript);
    // A transcript of spaces alone leaves the composer idle. With real text the transcribed mode
    // later makes sendMessage() report the speech channel.
    fields_.composerMode = text::isBlank(transcript) ? ComposerMode::idle : ComposerMode::transcribed;
    rebuild();
}

void ConversationScreenController::editMessageDraft(const QString& text)
{
    if (!messageDraft_)
        return;
    messageDraft_->setTextWithCaretAtEnd(text);
    if (text.isEmpty() && fields_.composerMode == ComposerMode::transcribed) {
        fields_.composerMode = ComposerMode::idle;
        rebuild();
    }
}

void ConversationScreenController::send()
{
    submit(messageDraft_->text());
}

void ConversationScreenController::submit(const QString& text)
{
    // Blank and overlong texts are turned away without a change of the screen. The draft is not
    // cleared here; that waits until the session reports waiting.
    if (!mounted() || text::isBlank(text) || learnerMessageTooLong(text))
        return;
    fields_.modeMenuOpen = false;
    Q_EMIT focusReleased();
    rebuild();
    runDetached(sendMessage(text), QStringLiteral("conversation_screen.send"));
}

// Takes its own copy of the text: on a retry the caller's reference points into the session state
// in the fields, which new states overwrite during the send.
QCoro::Task<void> ConversationScreenController::sendMessage(QString text)
{
    // Decided before sending starts, because the states that follow change the composer mode.
    const LearnerInputChannel channel
        = fields_.composerMode == ComposerMode::transcribed ? LearnerInputChannel::speech : LearnerInputChannel::typed;
    const std::shared_ptr<ConversationSession> session = session_;
    // A QCoro task starts running when it is called, so the send is under way before the scroll is
    // asked for.
    QCoro::Task<void> sending = session->sendText(text, channel);
    historyEndScroller_->revealAfterLayout(true);
    // The session shows a failed send through its states.
    co_await ignoringFailure(std::move(sending));
}

// An action message is sent again as an action, so the learner's draft stays untouched; other text
// goes through the checks of submit().
void ConversationScreenController::retryFailedMessage()
{
    if (fields_.pendingActionMessage)
        runDetached(dispatchActionMessage(*fields_.pendingActionMessage), QStringLiteral("conversation_screen.retry"));
    else
        submit(fields_.sessionState.text);
}

// Brings a failed message back for editing over two frames: the failure is removed first, then the
// text is put in place, then the focus is asked for.
void ConversationScreenController::editFailedMessage()
{
    runGuarded(QStringLiteral("conversation_screen.edit_failed_message"), [this] {
        if (!mounted())
            return;
        // Throws when there is no failed message; nothing has changed then.
        const QString text = session_->editFailedMessage();
        const bool actionWasPending = std::exchange(fields_.pendingActionMessage, std::nullopt).has_value();
        // Taken straight from the session, so that the rebuild does not depend on a state signal
        // having arrived.
        fields_.sessionState = session_->state();
        rebuild();
        services_.frames.afterFrame(this, [this, text, actionWasPending] {
            if (!mounted())
                return;
            // The text of an action message was not written by the learner and does not belong in
            // the composer.
            if (!actionWasPending)
                messageDraft_->setTextWithCaretAtEnd(text);
            fields_.composerMode = ComposerMode::idle;
            rebuild();
            requestComposerFocusAfterFrame();
        });
    });
}

void ConversationScreenController::toggleModeMenu()
{
    if (!mounted() || !focusActionsAvailable())
        return;
    fields_.modeMenuOpen = !fields_.modeMenuOpen;
    rebuild();
}

void ConversationScreenController::pickMode(const ConversationModeChoice& choice)
{
    if (!mounted())
        return;
    // The current mode is worked out from the history. Picking it again just closes the menu and
    // sends no message.
    if (ConversationFocusSummary::fromHistory(session_->history()).mode == choice) {
        fields_.modeMenuOpen = false;
        rebuild();
        return;
    }
    sendActionMessage(choice.message());
}

void ConversationScreenController::changeTopic()
{
    sendActionMessage(conversationTopicChangeMessage());
}

// Shared by the mode choice and the topic change. Availability is checked again here, since it may
// have changed after the menu was opened.
void ConversationScreenController::sendActionMessage(const QString& text)
{
    if (mounted() && focusActionsAvailable())
        runDetached(dispatchActionMessage(text), QStringLiteral("conversation_screen.action_message"));
}

QCoro::Task<void> ConversationScreenController::dispatchActionMessage(QString text)
{
    const QPointer<ConversationScreenController> alive(this);
    fields_.modeMenuOpen = false;
    // Set before the send starts, so that the first state it causes already counts as belonging to
    // an action and spares the draft.
    fields_.pendingActionMessage = text;
    rebuild();
    const std::shared_ptr<ConversationSession> session = session_;
    QCoro::Task<void> sending = session->sendText(text);
    historyEndScroller_->revealAfterLayout(true);
    try {
        co_await sending;
    } catch (...) {
        // In these statuses the session is still handling the message or shows its failure, so the
        // pending text is kept for a retry. If the send is refused while the session stays idle,
        // the text is dropped, or the next failure would be taken for this action.
        if (alive && alive->mounted()
            && !isOneOf(fields_.sessionState.status,
                        {ConversationStatus::sending, ConversationStatus::waiting, ConversationStatus::saving,
                         ConversationStatus::failed})) {
            fields_.pendingActionMessage.reset();
            rebuild();
        }
    }
}

void ConversationScreenController::replayTutorReply(const TutorReply& reply)
{
    replayTutorText(ConversationSession::speechTextForTutorReply(reply));
}

void ConversationScreenController::replayTutorText(const QString& text)
{
    // Marked before the session is asked, so that the measured time includes its own work.
    session_->markSpeechLatency(QStringLiteral("replay_pressed"));
    runDetached(session_->replayTutorText(text), QStringLiteral("conversation_screen.replay"));
}

void ConversationScreenController::replayTutorTexts(const QStringList& texts)
{
    session_->markSpeechLatency(QStringLiteral("replay_pressed"));
    runDetached(session_->replayTutorTexts(texts), QStringLiteral("conversation_screen.replay"));
}

void ConversationScreenController::replayCorrection(const QString& form, CorrectionKind kind)
{
    session_->markSpeechLatency(QStringLiteral("replay_pressed"));
    runDetached(session_->replayCorrection(form, kind), QStringLiteral("conversation_screen.replay"));
}

// Cuts the ways back into the controller first, then disposes the helpers and the sessions, and
// deletes the drafts near the end.
void ConversationScreenController::dispose()
{
    if (disposed_)
        return;
    disposed_ = true;
    // From here on the session no longer reports sends to this controller.
    session_->clearFreshGreetingEndHook(this);
    disconnect(storeChanges_);
    usage_->removeListener(usageListener_);
    for (const QMetaObject::Connection& subscription : std::as_const(subscriptions_))
        disconnect(subscription);
    // The profile edit goes before its speech session, so that states from the closing session do
    // not reach the fields.
    profileEdit_->dispose();
    translations_->dispose();
    // Both disposals are asynchronous and run detached, because neither this method nor the
    // destructor can wait for them.
    runDetached(profileSpeechInput_->dispose(), QStringLiteral("conversation_screen.dispose_profile_input"));
    runDetached(session_->dispose(), QStringLiteral("conversation_screen.dispose_session"));
    settings_->dispose();
    // Deleted at once instead of with the parent. The QPointers turn null, which props() and
    // editMessageDraft() check for.
    delete messageDraft_.data();
    delete profileDraft_.data();
    historyEndScroller_->dispose();
}

} // namespace kelmora
