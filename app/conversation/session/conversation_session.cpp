/*
 * Sets up a conversation session, reads its stored turns, and stops, clears or ends it. Stopping
 * raises operationGeneration before the first wait, so work that noted the earlier number finds
 * through isCurrent that it was overtaken. State changes go through emitState, which lets nothing
 * but the final state pass once disposal has begun. The require functions turn a failed
 * precondition into a StateError.
 */
#include "app/conversation/session/conversation_session.h"

#include "app/core/state/application_state_store.h"
#include "app/speech/input/speech_input_service.h"
#include "app/speech/output/speech_output_service.h"
#include "base/detached_task.h"
#include "base/text.h"

namespace kelmora {

namespace {

// A practice on turn t9 of tutor anna gives "training:anna:t9", a main conversation just "anna",
// so the two never share an id for the same tutor.
QString conversationIdOf(const ConversationContext& context)
{
    if (const auto* training = std::get_if<TrainingConversationContext>(&context))
        return QStringLiteral("training:") + training->tutorId + u':' + training->trainingSourceTurnId;
    return contextTutorId(context);
}

} // namespace

ConversationSession::ConversationSession(ConversationSessionServices& services,
                                         TutorTextTranslationService& translation, ConversationSessionSetup setup)
    : services_(&services)
    , tutor_(std::move(setup.tutor))
    , context_(std::move(setup.context))
    , conversationId_(conversationIdOf(context_))
    , beforeWaiting_(std::move(setup.beforeWaiting))
    , onPermissionInterrupted_(std::move(setup.onPermissionInterrupted))
    , drawActivity_(std::move(setup.drawActivity))
    , boundary_(services.clock)
    , records_(services.tutorReplyFailures, conversationId_)
    , translations_({.store = services.store,
                     .translation = translation,
                     .dailyLimit = services.dailyLimit,
                     .context = context_,
                     .conversationId = conversationId_})
{
    // The translations object may still report after disposal has begun, so both forwarders check
    // disposed_ first.
    connect(&translations_, &ConversationTranslations::translationFailed, this,
            guardQtCallback(QStringLiteral("conversation_session.translation_failed"), [this](const QString& turnId) {
                if (!disposed_)
                    Q_EMIT translationFailed(turnId);
            }));
    connect(
        &translations_, &ConversationTranslations::staticTranslationFailed, this,
        guardQtCallback(QStringLiteral("conversation_session.static_translation_failed"), [this](const QString& key) {
            if (!disposed_)
                Q_EMIT staticTranslationFailed(key);
        }));
}

QCoro::Task<void> ConversationSession::translateTutorReply(ConversationTurn turn)
{
    requireNotDisposed();
    auto translating = translations_.translateTutorReply(std::move(turn));
    co_await std::move(translating);
}

QCoro::Task<StaticTutorTextTranslation> ConversationSession::translateStaticTutorText(QString key, QString text)
{
    requireNotDisposed();
    auto translating = translations_.translateStaticTutorText(std::move(key), std::move(text));
    co_return co_await std::move(translating);
}

ConversationSession::~ConversationSession()
{
    // Cut here while the members still exist; the QObject base would drop the connection only
    // after they are destroyed.
    QObject::disconnect(snapshotSubscription_);
}

TurnList ConversationSession::history() const
{
    const std::optional<ApplicationState> data = services_->store.data();
    // Before the data has loaded the history is empty rather than an error, unlike requireData.
    if (!data)
        return {};
    if (const auto* training = std::get_if<TrainingConversationContext>(&context_)) {
        const std::optional<TrainingConversation> practice
            = data->trainingForSource(training->tutorId, training->trainingSourceTurnId);
        return practice ? practice->turns : TurnList();
    }
    return data->conversationFor(tutor_.id);
}

std::optional<QString> ConversationSession::openingUserMessage() const
{
    const auto* training = std::get_if<TrainingConversationContext>(&context_);
    const std::optional<ApplicationState> data = services_->store.data();
    if (!training || !data)
        return std::nullopt;
    const std::optional<TrainingConversation> practice
        = data->trainingForSource(training->tutorId, training->trainingSourceTurnId);
    return practice ? practice->openingUserMessage : std::nullopt;
}

QCoro::Task<void> ConversationSession::startNewConversationEntry()
{
    if (!std::holds_alternative<MainConversationContext>(context_))
        co_return;
    const std::optional<QString> activity = drawnActivity();
    // With nothing drawn the store is not touched.
    if (!activity)
        co_return;
    // The coroutine itself holds only a raw `this`; the shared pointer keeps the session alive
    // over the wait.
    const auto self = shared_from_this();
    auto storing = services_->store.setPreConversationActivity(tutor_.id, *activity);
    co_await std::move(storing);
}

std::optional<QString> ConversationSession::drawnActivity() const
{
    return drawActivity_ ? drawActivity_(tutor_) : std::nullopt;
}

QString ConversationSession::editFailedMessage()
{
    requireNotDisposed();
    if (state_.status != ConversationStatus::failed || state_.text.isEmpty())
        throw StateError(QStringLiteral("There is no failed learner message to edit."));
    // Copied first, because emitState replaces state_ and the text with it.
    const QString text = state_.text;
    emitState(ConversationState::plainIdle());
    return text;
}

QCoro::Task<void> ConversationSession::cancel()
{
    requireNotDisposed();
    const auto self = shared_from_this();
    // Raised before the first wait, so that work resuming meanwhile already counts as overtaken.
    // Clearing the slot does not end that work; its later end finds another id or none and leaves
    // the slot alone.
    ++counters_->operationGeneration;
    slot_.clear();
    co_await stopSpeechInputAndOutput();
    emitState(ConversationState::plainIdle());
}

QCoro::Task<void> ConversationSession::stopSpeechInputAndOutput()
{
    // A start that is still pending has not reached the listening state, so the status alone would
    // miss it.
    if (isDictating(state_.status) || pendingSpeechStart_) {
        auto cancelling = services_->speechInput.cancelRecognition();
        co_await std::move(cancelling);
        QObject::disconnect(snapshotSubscription_);
    }
    auto stopping = services_->speechOutput.stopAndClear();
    co_await std::move(stopping);
}

QCoro::Task<void> ConversationSession::cancelAndClearConversation()
{
    requireNotDisposed();
    const auto self = shared_from_this();
    // Taken before the slot is cleared, since clearing drops the only handle on the operation's
    // end held here.
    const std::optional<SharedCompletion<void>> occupant = slot_.occupant();
    ++counters_->operationGeneration;
    slot_.clear();
    co_await stopSpeechInputAndOutput();
    // Without a save under way the overtaken operation is not waited for. How it ended does not
    // matter here, so its error is dropped.
    if (services_->store.isSaving() && occupant) {
        // A commit in flight ends before the conversation is cleared.
        try {
            co_await *occupant;
        } catch (...) {
        }
    }
    emitState({.status = ConversationStatus::saving});
    // Raised before the clear, so that work which noted the earlier epoch can tell that its
    // conversation is going away.
    ++counters_->usageEpoch;
    std::exception_ptr failure;
    try {
        auto clearing = services_->store.clearConversation(tutor_.id, drawnActivity());
        co_await std::move(clearing);
    } catch (...) {
        // The failure goes two ways: into the state for the screen and, rethrown, to the caller.
        failure = std::current_exception();
    }
    if (failure) {
        emitState({.status = ConversationStatus::failed, .failure = failure});
        std::rethrow_exception(failure);
    }
    emitState({.status = ConversationStatus::completed});
}

QCoro::Task<void> ConversationSession::dispose()
{
    if (disposed_)
        co_return;
    const auto self = shared_from_this();
    // Set before the first wait: from here on other calls are refused, and emitState drops every
    // state but the disposed one. A second dispose returns at once, without waiting for the first.
    disposed_ = true;
    ++counters_->operationGeneration;
    if (isDictating(state_.status) || pendingSpeechStart_) {
        auto cancelling = services_->speechInput.cancelRecognition();
        co_await std::move(cancelling);
    }
    auto stopping = services_->speechOutput.stopAndClear();
    co_await std::move(stopping);
    QObject::disconnect(snapshotSubscription_);
    emitState({.status = ConversationStatus::disposed});
}

void ConversationSession::requireNotDisposed() const
{
    if (disposed_)
        throw StateError(QStringLiteral("Conversation flow is disposed."));
}

void ConversationSession::requireReadyForInput() const
{
    requireNotDisposed();
    if (isDictating(state_.status))
        throw StateError(QStringLiteral("Finish or cancel speech input before another action."));
    const ConversationStatus status = state_.status;
    // An occupied slot alone does not refuse. While a reply is being spoken the caller gets
    // through and decides itself whether to take over, as startSpeechInput does.
    if (slot_.isOccupied()
        && (status == ConversationStatus::sending || status == ConversationStatus::waiting
            || status == ConversationStatus::saving))
        throw StateError(QStringLiteral("Wait for the active learner turn to finish."));
}

ApplicationState ConversationSession::requireData() const
{
    std::optional<ApplicationState> data = services_->store.data();
    if (!data)
        throw StateError(QStringLiteral("Application data must load before conversation."));
    return std::move(*data);
}

const UserConfiguration& ConversationSession::requireConfiguration(const ApplicationState& data)
{
    // The returned reference points into `data`, so the caller must keep that object while using
    // it; currentTutorVoiceId holds it in a local for this reason.
    if (!data.userConfiguration())
        throw StateError(QStringLiteral("User configuration is required for conversation."));
    return *data.userConfiguration();
}

QString ConversationSession::tutorVoiceId(const UserConfiguration& configuration) const
{
    const std::optional<QString>& voiceId
        = configuration.voiceId(configuration.currentEnglishDialect, tutor_.voiceGender);
    // An id of blanks only counts as missing, but a usable one is returned untrimmed.
    if (!voiceId || text::trim(*voiceId).isEmpty())
        throw StateError(QStringLiteral("The tutor voice is not configured for this dialect."));
    return *voiceId;
}

QString ConversationSession::currentTutorVoiceId() const
{
    const ApplicationState data = requireData();
    return tutorVoiceId(requireConfiguration(data));
}

bool ConversationSession::isCurrent(quint64 operationGeneration) const noexcept
{
    // Work that noted generation 4 stops being current once a cancel makes it 5.
    return !disposed_ && counters_->operationGeneration == operationGeneration;
}

bool ConversationSession::isCurrent(const SendTicket& ticket) const noexcept
{
    // A send can also be overtaken by sendGeneration alone: a dictation start raises that one and
    // leaves operationGeneration as it is.
    return isCurrent(ticket.operationGeneration) && counters_->sendGeneration == ticket.sendGeneration;
}

void ConversationSession::emitState(ConversationState state)
{
    // While disposal waits for speech to stop, disposed_ is set but the final state is still to
    // come, so that one state must pass. The check below then blocks whatever follows it.
    if (disposed_ && state.status != ConversationStatus::disposed)
        return;
    if (state_.status == ConversationStatus::disposed)
        return;
    // Stored before the signal, so that a receiver asking state() sees the new one.
    state_ = std::move(state);
    Q_EMIT stateChanged(state_);
}

} // namespace kelmora
