#include "app/screens/conversation/conversation_screen_props.h"

namespace kelmora {
namespace {

HistorySessionState historySessionState(const ConversationState& state)
{
    HistorySessionState history{.text = state.text, .canRetry = state.canRetry};
    switch (state.status) {
    case ConversationStatus::sending:
        history.status = HistoryTurnStatus::sending;
        break;
    case ConversationStatus::waiting:
        history.status = HistoryTurnStatus::waiting;
        break;
    case ConversationStatus::saving:
        history.status = HistoryTurnStatus::saving;
        break;
    case ConversationStatus::failed:
        history.status = HistoryTurnStatus::failed;
        break;
    default:
        history.status = HistoryTurnStatus::idle;
        history.text.clear();
        break;
    }
    if (state.failure) {
        try {
            std::rethrow_exception(state.failure);
        } catch (const TutorReplyFailure& failure) {
            history.failureClass = failure.failureClass();
        } catch (...) {
            // Other failures read as the default failure.
        }
    }
    return history;
}

} // namespace

bool turnInFlight(const ConversationState& state)
{
    return state.status == ConversationStatus::sending || state.status == ConversationStatus::waiting
        || state.status == ConversationStatus::saving;
}

bool composerShown(const ConversationScreenFields& fields)
{
    if (fields.profileEdit != ProfileEdit::none)
        return true;
    const ConversationState& state = fields.sessionState;
    const bool turnHoldsTheDock
        = state.status == ConversationStatus::failed || state.status == ConversationStatus::waiting;
    return !(turnHoldsTheDock && state.speechFeedback == SpeechInputFeedback::none);
}

bool focusActionsAvailable(const ConversationScreenFields& fields, const DailyUsageView& usage)
{
    return !turnInFlight(fields.sessionState) && composerShown(fields)
        && (fields.composerMode == ComposerMode::idle || fields.composerMode == ComposerMode::transcribed)
        && !usage.blocks();
}

ConversationScreenProps conversationScreenProps(const ConversationScreenInputs& inputs)
{
    const ConversationScreenFields& fields = inputs.fields;
    const bool editing = fields.profileEdit != ProfileEdit::none;
    const ConversationState& state = fields.sessionState;
    ConversationScreenProps props{.composerShown = composerShown(fields),
                                  .focusActionsAvailable = focusActionsAvailable(fields, inputs.usage)};

    ConversationComposerProps& composer = props.composer;
    composer.enabled = !turnInFlight(state);
    composer.draft = editing ? inputs.profileDraft : inputs.messageDraft;
    composer.mode = fields.composerMode;
    if (!editing && state.status == ConversationStatus::listening)
        composer.listeningText = state.text;
    composer.reading = fields.reading;
    composer.profileEdit = fields.profileEdit;
    if (editing)
        composer.errorText = fields.profileError;
    composer.training = inputs.training;
    composer.usage = editing ? DailyUsageView() : inputs.usage;

    ConversationHistoryProps& history = props.history;
    history.greeting = inputs.greeting;
    history.mainConversation = !inputs.training;
    history.openingMessage = inputs.openingMessage;
    history.turns = inputs.turns;
    history.sessionState = historySessionState(state);
    history.profileEdit = fields.profileEdit;
    history.selectedLevel = fields.selectedLevel;
    history.failedTranslations = fields.failedReplyTranslations;
    history.allTranslationsFailed = fields.seededReplyTranslationError;
    history.pendingTranslations = fields.pendingReplyTranslations;
    history.allTranslationsPending = fields.seededReplyTranslationLoading;
    if (fields.learnerLanguageTag)
        history.staticTranslations = fields.staticTranslations.value(*fields.learnerLanguageTag);
    history.pendingStaticTranslations = fields.pendingStaticTranslations;
    history.failedStaticTranslations = fields.failedStaticTranslations;
    return props;
}

} // namespace kelmora
