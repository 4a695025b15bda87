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
#include "app/screens/conversation/history/conversation_history_props.h"
#include "app/core/state/stored_configuration.h"
#include "app/speech/input/profile_speech_input_session.h"
#include "app/texts/app_localizations.h"
#include "app/texts/daily_usage_texts.h"
#include "app/texts/shared_english_texts.h"
#include "base/detached_task.h"
#include "base/errors.h"
#include "base/text.h"

#include <algorithm>

namespace kelmora {
namespace {

const QString profileQuestionKeyPrefix = QStringLiteral("profile-question-");

bool isDictating(ComposerMode mode)
{
    return mode == ComposerMode::recording || mode == ComposerMode::processing
        || mode == ComposerMode::awaitingTranscript;
}

bool isOneOf(ConversationStatus status, std::initializer_list<ConversationStatus> statuses)
{
    return std::find(statuses.begin(), statuses.end(), status) != statuses.end();
}

bool holdsExchange(const TurnList& turns)
{
    return std::any_of(turns.begin(), turns.end(),
                       [](const ConversationTurn& turn) { return !turn.isDialectChangeMarker(); });
}

// What follows is the screen's to ignore: the sessions show their own failures.
QCoro::Task<void> ignoringFailure(QCoro::Task<void> task)
{
    try {
        co_await task;
    } catch (...) {
    }
}

bool isProfileQuestionKey(const QString& key)
{
    return key.startsWith(profileQuestionKeyPrefix);
}

void removeProfileQuestionKeys(QSet<QString>& keys)
{
    keys.removeIf(isProfileQuestionKey);
}

void removeProfileQuestionKeys(QHash<QString, QString>& translations)
{
    translations.removeIf(
        [](const QHash<QString, QString>::iterator& entry) { return isProfileQuestionKey(entry.key()); });
}

} // namespace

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
    historyEndScroller_ = new ConversationHistoryEndScroller(
        {.frames = services_.frames,
         .isPaused =
             [this] {
                 return isOneOf(fields_.sessionState.status,
                                {ConversationStatus::listening, ConversationStatus::recognizing});
             },
         .isMounted = [this] { return mounted(); }},
        this);
    const ConversationScreenSeeds seeds = conversationScreenSeeds(launchDebugOf(services_.store.data()));
    applySeeds(seeds);

    usage_ = &services_.conversationService.dailyLimit();
    if (seeds.seedsDailyUsage())
        usage_->seedControlledCapture(seeds.dailyRemainingSeconds, seeds.dailyLimitScope.value_or(std::nullopt));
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

    ConversationService::BeforeWaiting beforeWaiting = [frames = &services_.frames] { return frames->nextFrame(); };
    flow_ = isTraining() ? services_.conversationService.startTrainingConversation(
                std::get<TrainingConversationContext>(context_).trainingSourceTurnId, tutor_, std::move(beforeWaiting))
                         : services_.conversationService.startMainConversation(tutor_, std::move(beforeWaiting));
    // No translation has failed yet: the stored turns need no look.
    lookedAtHistory_ = flow_->history();
    flow_->setFreshGreetingEndHook(
        [alive = QPointer(this)] {
            if (alive)
                alive->endFreshGreetingForSend();
        },
        this);
    if (request.freshConversationEntry && !isTraining())
        afterFirstFrame(QStringLiteral("conversation_screen.entry"),
                        [flow = flow_] { return flow->startNewConversationEntry(); });

    settings_ = services_.conversationService.startSettings();
    profileSpeechInput_ = services_.conversationService.startProfileInput();
    storeChanges_ = connect(&services_.store, &ApplicationStateStore::changed, this,
                            guardQtCallback(QStringLiteral("conversation_screen.data"), [this] { dataChanged(); }));

    const QMetaObject::Connection states
        = connect(flow_.get(), &ConversationSession::stateChanged, this,
                  guardQtCallback(QStringLiteral("conversation_screen.session_state"),
                                  [this](const ConversationState& state) { sessionStateChanged(state); }));
    const QMetaObject::Connection snapshots
        = connect(flow_.get(), &ConversationSession::speechSnapshotReceived, this,
                  guardQtCallback(QStringLiteral("conversation_screen.speech_snapshot"),
                                  [this](const SpeechRecognitionSnapshot& snapshot) {
                                      if (!mounted())
                                          return;
                                      fields_.reading = snapshot.reading;
                                      rebuild();
                                  }));
    const QMetaObject::Connection profileStates
        = connect(profileSpeechInput_.get(), &ProfileSpeechInputSession::stateChanged, this,
                  guardQtCallback(QStringLiteral("conversation_screen.profile_speech"),
                                  [this](const ProfileSpeechInputState& state) {
                                      if (!mounted() || fields_.profileEdit == ProfileEdit::none)
                                          return;
                                      fields_.reading = state.reading;
                                      rebuild();
                                  }));
    const QMetaObject::Connection translationFailures = connect(
        flow_.get(), &ConversationSession::translationFailed, this,
        guardQtCallback(QStringLiteral("conversation_screen.translation_failure"), [this](const QString& turnId) {
            if (!mounted())
                return;
            fields_.failedReplyTranslations.insert(turnId);
            rebuild();
        }));
    const QMetaObject::Connection staticTranslationFailures = connect(
        flow_.get(), &ConversationSession::staticTranslationFailed, this,
        guardQtCallback(QStringLiteral("conversation_screen.static_translation_failure"), [this](const QString& key) {
            if (!mounted())
                return;
            fields_.pendingStaticTranslations.remove(key);
            fields_.failedStaticTranslations.insert(key);
            rebuild();
        }));
    subscriptions_ = {lowTime, snapshots, profileStates, translationFailures, staticTranslationFailures, states};

    scheduleFreshGreeting();
    if (!flow_->history().isEmpty())
        historyEndScroller_->revealAfterLayout();
    if (isTraining() && flow_->history().isEmpty() && !text::isBlank(flow_->openingUserMessage().value_or(QString())))
        afterFirstFrame(QStringLiteral("conversation_screen.training_opening"),
                        [flow = flow_] { return flow->speakTrainingOpening(); });
    if (request.replyToSpeakAfterAdvertisement)
        afterFirstFrame(QStringLiteral("conversation_screen.reply_after_advertisement"),
                        [flow = flow_, reply = *request.replyToSpeakAfterAdvertisement] {
                            return flow->speakTurnAfterAdvertisement(reply);
                        });
}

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
    return tutor_.greetingAt(data ? data->greetingIndexFor(tutor_.id) : 0);
}

ConversationScreenProps ConversationScreenController::props() const
{
    const std::optional<QString> openingMessage = flow_->openingUserMessage();
    return conversationScreenProps({.fields = fields_,
                                    .messageDraft = messageDraft_ ? messageDraft_->text() : QString(),
                                    .profileDraft = profileDraft_ ? profileDraft_->text() : QString(),
                                    .turns = flow_->history(),
                                    .training = isTraining(),
                                    .greeting = freshGreeting(),
                                    .openingMessage = openingMessage,
                                    .usage = usage_->view()});
}

bool ConversationScreenController::turnInFlight() const
{
    return kelmora::turnInFlight(fields_.sessionState);
}

bool ConversationScreenController::focusActionsAvailable() const
{
    return kelmora::focusActionsAvailable(fields_, usage_->view());
}

bool ConversationScreenController::translationStillCurrent(const QString& startTag) const
{
    return mounted() && services_.learnerLanguageTag() == startTag;
}

UserConfiguration ConversationScreenController::configuration() const
{
    return requireStoredConfiguration(services_.store);
}

void ConversationScreenController::rebuild()
{
    if (mounted())
        Q_EMIT changed();
}

void ConversationScreenController::afterFirstFrame(QString context, std::function<QCoro::Task<void>()> operation)
{
    services_.frames.afterFrame(this, [this, context = std::move(context), operation = std::move(operation)] {
        if (mounted())
            runDetached(ignoringFailure(operation()), context);
    });
}

void ConversationScreenController::applySeeds(const ConversationScreenSeeds& seeds)
{
    fields_.profileOpen = seeds.profileOpen;
    fields_.dialectOpen = seeds.dialectOpen;
    fields_.uiLanguageMenuOpen = seeds.uiLanguageMenuOpen;
    fields_.clearOpen = seeds.clearOpen;
    fields_.modeMenuOpen = seeds.modeMenuOpen;
    fields_.voiceNameOverride = seeds.voiceName;
    fields_.voiceQualityOverride = seeds.voiceQuality;
    fields_.composerMode = seeds.composerMode;
    if (seeds.composerDraft)
        messageDraft_->setTextWithCaretAtEnd(*seeds.composerDraft);
    if (seeds.waitingForTutor) {
        fields_.frozenWaiting = true;
        fields_.sessionState = ConversationState{.status = ConversationStatus::waiting, .text = *seeds.waitingForTutor};
    }
    fields_.seededReplyTranslationLoading = seeds.replyTranslationLoading;
    fields_.seededReplyTranslationError = seeds.replyTranslationError;
    if (seeds.tutorReplyError) {
        fields_.sessionState = ConversationState{
            .status = ConversationStatus::failed,
            .text = seeds.tutorReplyError->text,
            .failure = std::make_exception_ptr(StateError(QStringLiteral("tutor reply error presentation")))};
        messageDraft_->setTextWithCaretAtEnd(seeds.tutorReplyError->text);
    }
    if (seeds.profileEdit != ProfileEdit::none) {
        const std::optional<UserConfiguration> stored = storedConfiguration(services_.store);
        const UserProfile profile = stored ? stored->userProfile.value_or(UserProfile{}) : UserProfile{};
        fields_.profileEdit = seeds.profileEdit;
        if (seeds.profileEdit == ProfileEdit::level)
            fields_.selectedLevel = profile.englishLevel;
        profileDraft_->setTextWithCaretAtEnd(seeds.profileEdit == ProfileEdit::name ? profile.name : QString());
        if (seeds.composerDraft) {
            messageDraft_->clear();
            profileDraft_->setTextWithCaretAtEnd(*seeds.composerDraft);
        }
        if (seeds.profileInputError)
            fields_.pendingProfileInputError = seeds.profileEdit;
    }
}

void ConversationScreenController::scheduleFreshGreeting()
{
    if (isTraining() || suppressFreshGreeting_ || holdsExchange(flow_->history())) {
        logNotice(QStringLiteral("sequence_not_scheduled"),
                  suppressFreshGreeting_ ? QStringLiteral("navigation_suppressed")
                                         : QStringLiteral("existing_history"));
        return;
    }
    fields_.audioIdle = false;
    logNotice(QStringLiteral("sequence_scheduled"), QStringLiteral("greeting"));
    flow_->markSpeechLatency(QStringLiteral("screen_init"));
    services_.frames.afterFrame(this, [this] {
        flow_->markSpeechLatency(QStringLiteral("greeting_frame"));
        if (mounted())
            runDetached(speakFreshGreeting(), QStringLiteral("conversation_screen.greeting"));
    });
}

void ConversationScreenController::logNotice(const QString& event, const QString& stage, std::exception_ptr error) const
{
    logFreshGreetingNotice({.event = event, .tutorId = tutor_.id, .stage = stage, .error = std::move(error)});
}

void ConversationScreenController::dependenciesChanged()
{
    if (!mounted())
        return;
    const QString tag = services_.learnerLanguageTag();
    if (fields_.learnerLanguageTag && *fields_.learnerLanguageTag != tag) {
        fields_.failedReplyTranslations.clear();
        fields_.pendingReplyTranslations.clear();
        fields_.failedStaticTranslations.clear();
        fields_.pendingStaticTranslations.clear();
    }
    fields_.learnerLanguageTag = tag;
    if (const std::optional<ProfileEdit> edit = std::exchange(fields_.pendingProfileInputError, std::nullopt)) {
        const std::shared_ptr<const AppLocalizations> texts = services_.localizations();
        fields_.profileError = *edit == ProfileEdit::name ? texts->profileNameParseError() : texts->profileSaveError();
    }
    rebuild();
}

void ConversationScreenController::sessionStateChanged(const ConversationState& state)
{
    if (!mounted() || fields_.frozenWaiting)
        return;
    const bool actionPending = fields_.pendingActionMessage.has_value();
    const bool spokenTurn = state.status == ConversationStatus::speaking && state.turn.has_value();
    // A failure card stands at the history's end, like a new turn.
    const bool newlyFailed
        = state.status == ConversationStatus::failed && fields_.sessionState.status != ConversationStatus::failed;
    fields_.sessionState = state;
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
    if (state.status == ConversationStatus::recognizing && fields_.composerMode == ComposerMode::recording)
        fields_.composerMode = ComposerMode::awaitingTranscript;
    if (state.status == ConversationStatus::failed && isDictating(fields_.composerMode))
        fields_.composerMode = ComposerMode::idle;
    if (state.status == ConversationStatus::idle && state.speechFeedback != SpeechInputFeedback::none
        && isDictating(fields_.composerMode))
        fields_.composerMode = ComposerMode::idle;
    if (state.status == ConversationStatus::waiting) {
        fields_.clearOpen = false;
        if (!actionPending)
            messageDraft_->clear();
    }
    if (!isOneOf(state.status,
                 {ConversationStatus::sending, ConversationStatus::waiting, ConversationStatus::saving,
                  ConversationStatus::failed}))
        fields_.pendingActionMessage.reset();
    rebuild();

    if (state.status == ConversationStatus::listening && fields_.profileEdit == ProfileEdit::none
        && fields_.composerMode == ComposerMode::recording && learnerMessageLength(state.text) >= learnerMessageLimit)
        runDetached(stopRecording(), QStringLiteral("conversation_screen.dictation_stop"));
    if (spokenTurn)
        historyEndScroller_->revealAfterLayout(true);
    else if (newlyFailed)
        historyEndScroller_->revealAfterLayout();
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
    if (usage_->view().blocks())
        fields_.modeMenuOpen = false;
    rebuild();
}

void ConversationScreenController::dataChanged()
{
    if (!mounted())
        return;
    const TurnList history = flow_->history();
    if (!fields_.audioIdle && holdsExchange(history)) {
        logNotice(QStringLiteral("sequence_interrupted"), QStringLiteral("restored_history"));
        fields_.audioIdle = true;
    }
    const QString tag = services_.learnerLanguageTag();
    // A translation arrives in a replaced turn: only the chunks changed since the last look are read.
    const QList<std::shared_ptr<const TurnList::Chunk>>& chunks = history.chunks();
    const QList<std::shared_ptr<const TurnList::Chunk>>& looked = lookedAtHistory_.chunks();
    for (qsizetype chunk = 0; chunk < chunks.size(); ++chunk) {
        if (chunk < looked.size() && chunks[chunk] == looked[chunk])
            continue;
        const qsizetype end = std::min(history.size(), (chunk + 1) * TurnList::chunkCapacity);
        for (qsizetype index = chunk * TurnList::chunkCapacity; index < end; ++index) {
            const ConversationTurn& turn = history[index];
            if (turn.tutorReply.learnerTranslations.contains(tag))
                fields_.failedReplyTranslations.remove(turn.id);
        }
    }
    lookedAtHistory_ = history;
    rebuild();
}

void ConversationScreenController::requestComposerFocusAfterFrame()
{
    services_.frames.afterFrame(this, [this] {
        if (mounted())
            Q_EMIT composerFocusRequested();
    });
}

void ConversationScreenController::replaceSubmittedComposerDraft()
{
    const QPointer<ComposerDraft> submitted = messageDraft_;
    messageDraft_ = new ComposerDraft(this);
    services_.frames.afterFrame(this, [this, submitted] {
        delete submitted.data();
        if (mounted())
            Q_EMIT composerFocusRequested();
    });
}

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
    const std::shared_ptr<ConversationSession> flow = flow_;
    const QString tutorId = tutor_.id;
    const QStringList texts{freshGreeting(), sharedText(SharedText::namesNoticeSpokenTitle),
                            sharedText(SharedText::namesNoticeBody)};
    logFreshGreetingNotice(
        {.event = QStringLiteral("sequence_started"), .tutorId = tutorId, .stage = QStringLiteral("greeting")});
    try {
        co_await flow->speakFreshGreetingPlan(texts);
    } catch (...) {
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
    fields_.composerMode = ComposerMode::processing;
    rebuild();
    const std::shared_ptr<ConversationSession> flow = flow_;
    try {
        co_await flow->startSpeechInput();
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
    const std::shared_ptr<ConversationSession> flow = flow_;
    if (fields_.composerMode == ComposerMode::processing || fields_.composerMode == ComposerMode::awaitingTranscript) {
        fields_.composerMode = ComposerMode::idle;
        rebuild();
        co_await ignoringFailure(flow->cancelPendingSpeechInput());
        co_return;
    }
    if (fields_.composerMode != ComposerMode::recording)
        co_return;
    fields_.composerMode = ComposerMode::awaitingTranscript;
    rebuild();
    QString transcript;
    try {
        transcript = co_await flow->stopSpeechInput();
    } catch (...) {
        if (alive && alive->mounted()) {
            fields_.composerMode = ComposerMode::idle;
            rebuild();
        }
        co_return;
    }
    if (!alive || !alive->mounted())
        co_return;
    messageDraft_->setTextWithCaretAtEnd(transcript);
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
    if (!mounted() || text::isBlank(text) || learnerMessageTooLong(text))
        return;
    fields_.modeMenuOpen = false;
    Q_EMIT focusReleased();
    rebuild();
    runDetached(sendMessage(text), QStringLiteral("conversation_screen.send"));
}

QCoro::Task<void> ConversationScreenController::sendMessage(QString text)
{
    const LearnerInputChannel channel
        = fields_.composerMode == ComposerMode::transcribed ? LearnerInputChannel::speech : LearnerInputChannel::typed;
    const std::shared_ptr<ConversationSession> flow = flow_;
    QCoro::Task<void> sending = flow->sendText(text, channel);
    historyEndScroller_->revealAfterLayout(true);
    // The session shows a failed send through its states.
    co_await ignoringFailure(std::move(sending));
}

void ConversationScreenController::retryFailedMessage()
{
    if (fields_.pendingActionMessage)
        runDetached(dispatchActionMessage(*fields_.pendingActionMessage), QStringLiteral("conversation_screen.retry"));
    else
        submit(fields_.sessionState.text);
}

void ConversationScreenController::editFailedMessage()
{
    runGuarded(QStringLiteral("conversation_screen.edit_failed_message"), [this] {
        if (!mounted())
            return;
        // Throws when there is no failed message; nothing has changed then.
        const QString text = flow_->editFailedMessage();
        const bool actionWasPending = std::exchange(fields_.pendingActionMessage, std::nullopt).has_value();
        fields_.sessionState = flow_->state();
        rebuild();
        services_.frames.afterFrame(this, [this, text, actionWasPending] {
            if (!mounted())
                return;
            if (!actionWasPending)
                messageDraft_->setTextWithCaretAtEnd(text);
            fields_.composerMode = ComposerMode::idle;
            rebuild();
            requestComposerFocusAfterFrame();
        });
    });
}

void ConversationScreenController::requestFinish()
{
    if (!mounted() || fields_.finishOpen)
        return;
    if (isDictating(fields_.composerMode)) {
        fields_.composerMode = ComposerMode::idle;
        fields_.reading = MicrophoneReading::silent();
        rebuild();
    }
    runDetached(ignoringFailure(flow_->cancel()), QStringLiteral("conversation_screen.finish_cancel"));
    if (isTraining()) {
        runGuarded(QStringLiteral("conversation_screen.finish"), exits_.finish);
        return;
    }
    fields_.profileOpen = false;
    fields_.dialectOpen = false;
    fields_.clearOpen = false;
    fields_.finishOpen = true;
    rebuild();
}

void ConversationScreenController::confirmFinish()
{
    if (mounted() && fields_.finishOpen)
        runGuarded(QStringLiteral("conversation_screen.finish"), exits_.finish);
}

void ConversationScreenController::cancelFinish()
{
    fields_.finishOpen = false;
    rebuild();
}

QCoro::Task<void> ConversationScreenController::interruptAudioForHeaderAction()
{
    if (isDictating(fields_.composerMode) && mounted()) {
        fields_.composerMode = ComposerMode::idle;
        fields_.reading = MicrophoneReading::silent();
        rebuild();
    }
    const std::shared_ptr<ConversationSession> flow = flow_;
    co_await ignoringFailure(flow->cancel());
}

void ConversationScreenController::toggleClearAfterInterrupt()
{
    if (!mounted())
        return;
    runDetached(interruptAudioForHeaderAction(), QStringLiteral("conversation_screen.interrupt"));
    fields_.profileOpen = false;
    fields_.clearOpen = !fields_.clearOpen;
    rebuild();
}

void ConversationScreenController::closeClearConfirmation()
{
    fields_.clearOpen = false;
    rebuild();
}

void ConversationScreenController::confirmClear()
{
    if (!mounted())
        return;
    fields_.clearOpen = false;
    fields_.modeMenuOpen = false;
    fields_.pendingActionMessage.reset();
    rebuild();
    runDetached(clearConversation(), QStringLiteral("conversation_screen.clear"));
}

QCoro::Task<void> ConversationScreenController::clearConversation()
{
    const QPointer<ConversationScreenController> alive(this);
    const std::shared_ptr<ConversationSession> flow = flow_;
    try {
        co_await flow->cancelAndClearConversation();
    } catch (...) {
        // The session shows the failed clearing.
        co_return;
    }
    if (!alive || !alive->mounted())
        co_return;
    rebuild();
    co_await speakFreshGreeting();
}

void ConversationScreenController::requestVoiceChangeAfterInterrupt()
{
    if (!mounted() || turnInFlight())
        return;
    runDetached(interruptAudioForHeaderAction(), QStringLiteral("conversation_screen.interrupt"));
    fields_.profileOpen = false;
    rebuild();
    runGuarded(QStringLiteral("conversation_screen.voice_change"), exits_.requestProfileVoiceChange);
}

void ConversationScreenController::openProfileMenu()
{
    if (!mounted() || fields_.profileOpen || turnInFlight())
        return;
    runDetached(interruptAudioForHeaderAction(), QStringLiteral("conversation_screen.interrupt"));
    fields_.profileOpen = true;
    fields_.dialectOpen = false;
    fields_.uiLanguageMenuOpen = false;
    fields_.clearOpen = false;
    rebuild();
}

void ConversationScreenController::closeProfileMenu()
{
    fields_.profileOpen = false;
    rebuild();
}

void ConversationScreenController::setDialectOpen(bool open)
{
    if (!mounted() || (open && turnInFlight()))
        return;
    if (open) {
        runDetached(interruptAudioForHeaderAction(), QStringLiteral("conversation_screen.interrupt"));
        fields_.profileOpen = false;
        fields_.uiLanguageMenuOpen = false;
    }
    fields_.dialectOpen = open;
    rebuild();
}

void ConversationScreenController::setUiLanguageOpen(bool open)
{
    if (!mounted() || (open && turnInFlight()))
        return;
    if (open) {
        fields_.profileOpen = false;
        fields_.dialectOpen = false;
    }
    fields_.uiLanguageMenuOpen = open;
    rebuild();
}

void ConversationScreenController::selectDialect(EnglishDialect dialect)
{
    if (!mounted())
        return;
    fields_.dialectOpen = false;
    rebuild();
    runDetached(changeDialect(dialect), QStringLiteral("conversation_screen.dialect"));
}

QCoro::Task<void> ConversationScreenController::changeDialect(EnglishDialect dialect)
{
    const auto request = exits_.requestVariantChange;
    co_await request(dialect);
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
    if (ConversationFocusSummary::fromHistory(flow_->history()).mode == choice) {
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

void ConversationScreenController::sendActionMessage(const QString& text)
{
    if (mounted() && focusActionsAvailable())
        runDetached(dispatchActionMessage(text), QStringLiteral("conversation_screen.action_message"));
}

QCoro::Task<void> ConversationScreenController::dispatchActionMessage(QString text)
{
    const QPointer<ConversationScreenController> alive(this);
    fields_.modeMenuOpen = false;
    fields_.pendingActionMessage = text;
    rebuild();
    const std::shared_ptr<ConversationSession> flow = flow_;
    QCoro::Task<void> sending = flow->sendText(text);
    historyEndScroller_->revealAfterLayout(true);
    try {
        co_await sending;
    } catch (...) {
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
    flow_->markSpeechLatency(QStringLiteral("replay_pressed"));
    runDetached(flow_->replayTutorText(text), QStringLiteral("conversation_screen.replay"));
}

void ConversationScreenController::replayTutorTexts(const QStringList& texts)
{
    flow_->markSpeechLatency(QStringLiteral("replay_pressed"));
    runDetached(flow_->replayTutorTexts(texts), QStringLiteral("conversation_screen.replay"));
}

void ConversationScreenController::replayCorrection(const QString& form, CorrectionKind kind)
{
    flow_->markSpeechLatency(QStringLiteral("replay_pressed"));
    runDetached(flow_->replayCorrection(form, kind), QStringLiteral("conversation_screen.replay"));
}

void ConversationScreenController::translateTutorReply(const ConversationTurn& turn)
{
    if (mounted() && !fields_.pendingReplyTranslations.contains(turn.id))
        runDetached(runReplyTranslation(turn), QStringLiteral("conversation_screen.reply_translation"));
}

QCoro::Task<void> ConversationScreenController::runReplyTranslation(ConversationTurn turn)
{
    const QPointer<ConversationScreenController> alive(this);
    const QString turnId = turn.id;
    const QString startTag = services_.learnerLanguageTag();
    fields_.pendingReplyTranslations.insert(turnId);
    fields_.failedReplyTranslations.remove(turnId);
    rebuild();
    const std::shared_ptr<ConversationSession> flow = flow_;
    bool translated = true;
    try {
        co_await flow->translateTutorReply(std::move(turn));
    } catch (...) {
        // Shown as the failed mark below.
        translated = false;
    }
    if (!alive || !alive->mounted())
        co_return;
    const bool current = translationStillCurrent(startTag);
    if (translated) {
        if (current)
            fields_.failedReplyTranslations.remove(turnId);
        rebuild();
        historyEndScroller_->revealAfterLayout(true);
    } else if (current) {
        fields_.failedReplyTranslations.insert(turnId);
    }
    if (current)
        fields_.pendingReplyTranslations.remove(turnId);
    rebuild();
}

void ConversationScreenController::translateStaticTutorText(const QString& key, const QString& text)
{
    if (mounted() && !fields_.pendingStaticTranslations.contains(key))
        runDetached(runStaticTranslation(key, text), QStringLiteral("conversation_screen.static_translation"));
}

QCoro::Task<void> ConversationScreenController::runStaticTranslation(QString key, QString text)
{
    const QPointer<ConversationScreenController> alive(this);
    const QString startTag = services_.learnerLanguageTag();
    fields_.pendingStaticTranslations.insert(key);
    fields_.failedStaticTranslations.remove(key);
    rebuild();
    const std::shared_ptr<ConversationSession> flow = flow_;
    std::exception_ptr failure;
    StaticTutorTextTranslation translation;
    try {
        translation = co_await flow->translateStaticTutorText(key, text);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive || !alive->mounted())
        co_return;
    if (!failure) {
        fields_.staticTranslations[translation.languageTag][key] = translation.text;
        fields_.failedStaticTranslations.remove(key);
        rebuild();
        historyEndScroller_->revealAfterLayout(true);
    }
    if (translationStillCurrent(startTag))
        fields_.pendingStaticTranslations.remove(key);
    rebuild();
    // The session has already announced the failed key; the failure itself goes to the journal.
    if (failure)
        std::rethrow_exception(failure);
}

void ConversationScreenController::clearProfileQuestionTranslations()
{
    for (QHash<QString, QString>& translations : fields_.staticTranslations)
        removeProfileQuestionKeys(translations);
    removeProfileQuestionKeys(fields_.pendingStaticTranslations);
    removeProfileQuestionKeys(fields_.failedStaticTranslations);
}

QString ConversationScreenController::profileInputError(ProfileEdit edit) const
{
    const std::shared_ptr<const AppLocalizations> texts = services_.localizations();
    return edit == ProfileEdit::name ? texts->profileNameParseError() : texts->profileSaveError();
}

void ConversationScreenController::startProfileEdit(ProfileEdit edit)
{
    runGuarded(QStringLiteral("conversation_screen.profile_edit"), [this, edit] {
        if (!mounted() || edit == ProfileEdit::none)
            return;
        const UserProfile profile = configuration().userProfile.value_or(UserProfile{});
        fields_.profileOpen = false;
        ++fields_.profileEditGeneration;
        fields_.profileEdit = edit;
        fields_.profileError.reset();
        fields_.composerMode = ComposerMode::idle;
        fields_.selectedLevel = edit == ProfileEdit::level ? std::optional(profile.englishLevel) : std::nullopt;
        clearProfileQuestionTranslations();
        profileDraft_->setTextWithCaretAtEnd(edit == ProfileEdit::name ? profile.name : QString());
        rebuild();
        requestComposerFocusAfterFrame();
        flow_->markSpeechLatency(QStringLiteral("replay_pressed"));
        runDetached(ignoringFailure(flow_->replayTutorText(profileEditQuestion(edit))),
                    QStringLiteral("conversation_screen.profile_question"));
    });
}

void ConversationScreenController::profileMicrophone()
{
    if (fields_.composerMode == ComposerMode::recording || fields_.composerMode == ComposerMode::processing)
        runDetached(stopProfileRecording(), QStringLiteral("conversation_screen.profile_dictation_stop"));
    else
        runDetached(startProfileRecording(), QStringLiteral("conversation_screen.profile_dictation_start"));
}

std::function<bool()> ConversationScreenController::sameProfileEditCheck()
{
    const QPointer<ConversationScreenController> alive(this);
    const quint64 generation = fields_.profileEditGeneration;
    const ProfileEdit edit = fields_.profileEdit;
    return [alive, generation, edit] {
        return alive && alive->mounted() && alive->fields_.profileEditGeneration == generation
            && alive->fields_.profileEdit == edit;
    };
}

QCoro::Task<void> ConversationScreenController::startProfileRecording()
{
    if (!mounted() || fields_.profileEdit == ProfileEdit::none || fields_.composerMode == ComposerMode::recording
        || fields_.composerMode == ComposerMode::processing)
        co_return;
    const ProfileEdit edit = fields_.profileEdit;
    const std::function<bool()> sameEdit = sameProfileEditCheck();
    const EnglishDialect dialect = configuration().currentEnglishDialect;
    Q_EMIT focusReleased();
    fields_.profileError.reset();
    fields_.reading = MicrophoneReading::silent();
    fields_.composerMode = ComposerMode::processing;
    rebuild();
    const std::shared_ptr<ProfileSpeechInputSession> input = profileSpeechInput_;
    try {
        co_await input->start(dialect);
    } catch (...) {
        if (sameEdit()) {
            fields_.composerMode = ComposerMode::idle;
            fields_.profileError = profileInputError(edit);
            rebuild();
        }
        co_return;
    }
    if (!sameEdit())
        co_return;
    fields_.composerMode
        = input->state().status == ProfileSpeechInputStatus::recording ? ComposerMode::recording : ComposerMode::idle;
    rebuild();
}

QCoro::Task<void> ConversationScreenController::stopProfileRecording()
{
    if (!mounted() || fields_.profileEdit == ProfileEdit::none)
        co_return;
    const ProfileEdit edit = fields_.profileEdit;
    const std::function<bool()> sameEdit = sameProfileEditCheck();
    const std::shared_ptr<ProfileSpeechInputSession> input = profileSpeechInput_;
    if (fields_.composerMode == ComposerMode::processing) {
        co_await ignoringFailure(input->cancel());
        if (sameEdit()) {
            fields_.composerMode = ComposerMode::idle;
            rebuild();
        }
        co_return;
    }
    if (fields_.composerMode != ComposerMode::recording)
        co_return;
    fields_.composerMode = ComposerMode::processing;
    rebuild();
    SpeechRecognitionResult result;
    try {
        result = co_await input->stop();
    } catch (...) {
        if (sameEdit()) {
            fields_.composerMode = ComposerMode::idle;
            fields_.profileError = profileInputError(edit);
            rebuild();
        }
        co_return;
    }
    if (!sameEdit())
        co_return;
    const QString transcript = text::trim(result.transcript);
    if (transcript.isEmpty()) {
        fields_.composerMode = ComposerMode::idle;
        fields_.profileError = profileInputError(edit);
    } else {
        profileDraft_->setTextWithCaretAtEnd(transcript);
        fields_.composerMode = ComposerMode::transcribed;
    }
    rebuild();
}

void ConversationScreenController::saveProfileEdit()
{
    runDetached(saveProfileAnswer(), QStringLiteral("conversation_screen.profile_save"));
}

QCoro::Task<void> ConversationScreenController::saveProfileAnswer()
{
    if (!mounted() || fields_.profileEdit == ProfileEdit::none)
        co_return;
    const std::function<bool()> sameEdit = sameProfileEditCheck();
    const QString answer = profileDraft_->text();
    const ProfileEdit edit = fields_.profileEdit;
    fields_.profileError.reset();
    rebuild();
    if (edit == ProfileEdit::level) {
        // The level is saved by its own action.
        finishProfileEdit();
        co_return;
    }
    if (text::trim(answer) == configuration().userProfile.value_or(UserProfile{}).name) {
        finishProfileEdit();
        co_return;
    }
    const std::shared_ptr<ConversationSettingsSession> settings = settings_;
    bool saved = false;
    try {
        saved = co_await settings->updateName(answer);
    } catch (...) {
        saved = false;
    }
    if (!sameEdit())
        co_return;
    if (!saved) {
        fields_.profileError = services_.localizations()->profileNameParseError();
        rebuild();
        co_return;
    }
    finishProfileEdit();
}

void ConversationScreenController::selectLevel(EnglishLevel level)
{
    fields_.selectedLevel = level;
    fields_.profileError.reset();
    rebuild();
}

void ConversationScreenController::saveLevelProfileEdit()
{
    runDetached(saveLevel(), QStringLiteral("conversation_screen.level_save"));
}

QCoro::Task<void> ConversationScreenController::saveLevel()
{
    if (!mounted() || !fields_.selectedLevel)
        co_return;
    const std::function<bool()> sameEdit = sameProfileEditCheck();
    const std::shared_ptr<ConversationSettingsSession> settings = settings_;
    try {
        co_await settings->updateLevel(*fields_.selectedLevel);
    } catch (...) {
        if (sameEdit()) {
            fields_.profileError = services_.localizations()->conversationProfileSaveShortError();
            rebuild();
        }
        co_return;
    }
    if (sameEdit())
        finishProfileEdit();
}

void ConversationScreenController::cancelProfileEdit()
{
    runDetached(cancelEdit(), QStringLiteral("conversation_screen.profile_cancel"));
}

QCoro::Task<void> ConversationScreenController::cancelEdit()
{
    if (!mounted() || fields_.profileEdit == ProfileEdit::none)
        co_return;
    const std::function<bool()> sameEdit = sameProfileEditCheck();
    const std::shared_ptr<ProfileSpeechInputSession> input = profileSpeechInput_;
    co_await ignoringFailure(input->cancel());
    if (sameEdit())
        finishProfileEdit();
}

void ConversationScreenController::finishProfileEdit()
{
    if (!mounted())
        return;
    ++fields_.profileEditGeneration;
    fields_.profileEdit = ProfileEdit::none;
    fields_.profileError.reset();
    fields_.selectedLevel.reset();
    profileDraft_->clear();
    fields_.composerMode = ComposerMode::idle;
    clearProfileQuestionTranslations();
    rebuild();
    historyEndScroller_->revealAfterLayout(true);
    requestComposerFocusAfterFrame();
}

void ConversationScreenController::clearProfileErrorForChangedDraft()
{
    if (fields_.profileEdit == ProfileEdit::none || !fields_.profileError)
        return;
    fields_.profileError.reset();
    rebuild();
}

void ConversationScreenController::replayProfileQuestion(const QString& question)
{
    runDetached(speakProfileQuestion(question), QStringLiteral("conversation_screen.profile_question_replay"));
}

QCoro::Task<void> ConversationScreenController::speakProfileQuestion(QString question)
{
    const UserConfiguration stored = configuration();
    const std::optional<QString> voiceId = stored.voiceId(stored.currentEnglishDialect, tutor_.voiceGender);
    if (!voiceId || text::isBlank(*voiceId))
        throw StateError(QStringLiteral("The tutor voice is not configured for this dialect."));
    const std::shared_ptr<ProfileSpeechInputSession> input = profileSpeechInput_;
    co_await input->replayCurrentQuestion(question, *voiceId);
}

void ConversationScreenController::dispose()
{
    if (disposed_)
        return;
    disposed_ = true;
    flow_->clearFreshGreetingEndHook(this);
    disconnect(storeChanges_);
    usage_->removeListener(usageListener_);
    for (const QMetaObject::Connection& subscription : std::as_const(subscriptions_))
        disconnect(subscription);
    runDetached(profileSpeechInput_->dispose(), QStringLiteral("conversation_screen.dispose_profile_input"));
    runDetached(flow_->dispose(), QStringLiteral("conversation_screen.dispose_session"));
    settings_->dispose();
    delete messageDraft_.data();
    delete profileDraft_.data();
    historyEndScroller_->dispose();
}

} // namespace kelmora
