/*
 * Derives the props of the composer and the history from the controller's fields and the inputs
 * read beside them. The session state decides most of it: whether the composer stands, whether it
 * accepts input and which turn status the history shows. A profile edit overrides parts of that,
 * swapping in its own draft and error. The functions keep no state, so equal inputs give equal
 * props.
 */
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
    // Listening also lands here: its text is cleared because the composer shows it as
    // listeningText, not the history as a turn.
    default:
        history.status = HistoryTurnStatus::idle;
        history.text.clear();
        break;
    }
    if (state.failure) {
        // An exception_ptr reveals its type only by being rethrown, so the failure is thrown and
        // caught on the spot; nothing escapes to the caller.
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
    if (fields.profileEdit.edit != ProfileEdit::none)
        return true;
    const ConversationState& state = fields.sessionState;
    // Sending and saving are left out: they keep the composer in place, merely disabled. A failed
    // turn with feedback none hides it; the same turn with other speech feedback shows it.
    const bool turnHoldsTheDock
        = state.status == ConversationStatus::failed || state.status == ConversationStatus::waiting;
    return !(turnHoldsTheDock && state.speechFeedback == SpeechInputFeedback::none);
}

bool focusActionsAvailable(const ConversationScreenFields& fields, const DailyUsageView& usage)
{
    // Both turn checks are needed: composerShown lets sending and saving through, and turnInFlight
    // lets a failed turn through.
    return !turnInFlight(fields.sessionState) && composerShown(fields)
        && (fields.composerMode == ComposerMode::idle || fields.composerMode == ComposerMode::transcribed)
        && !usage.blocks();
}

ConversationScreenProps conversationScreenProps(const ConversationScreenInputs& inputs)
{
    const ConversationScreenFields& fields = inputs.fields;
    const bool editing = fields.profileEdit.edit != ProfileEdit::none;
    const ConversationState& state = fields.sessionState;
    ConversationScreenProps props{.composerShown = composerShown(fields),
                                  .focusActionsAvailable = focusActionsAvailable(fields, inputs.usage)};

    ConversationComposerProps& composer = props.composer;
    // A failed turn is not in flight, so a composer shown after a failure accepts input.
    composer.enabled = !turnInFlight(state);
    composer.draft = editing ? inputs.profileDraft : inputs.messageDraft;
    composer.mode = fields.composerMode;
    if (!editing && state.status == ConversationStatus::listening)
        composer.listeningText = state.text;
    composer.reading = fields.reading;
    composer.profileEdit = fields.profileEdit.edit;
    if (editing)
        composer.errorText = fields.profileEdit.error;
    composer.training = inputs.training;
    // The daily usage is withheld from the composer during a profile edit, which sends no message;
    // focusActionsAvailable above still reads the real one.
    composer.usage = editing ? DailyUsageView() : inputs.usage;

    ConversationHistoryProps& history = props.history;
    history.greeting = inputs.greeting;
    history.mainConversation = !inputs.training;
    history.openingMessage = inputs.openingMessage;
    history.turns = inputs.turns;
    history.sessionState = historySessionState(state);
    history.profileEdit = fields.profileEdit.edit;
    history.selectedLevel = fields.profileEdit.selectedLevel;
    history.failedTranslations = fields.translations.failedReplies;
    history.allTranslationsFailed = fields.seeded.replyTranslationError;
    history.pendingTranslations = fields.translations.pendingReplies;
    history.allTranslationsPending = fields.seeded.replyTranslationLoading;
    const ConversationTranslationFields& translations = fields.translations;
    // Without a learner language tag the static translations keep their default.
    if (translations.learnerLanguageTag)
        history.staticTranslations = translations.staticTexts.value(*translations.learnerLanguageTag);
    history.pendingStaticTranslations = fields.translations.pendingStatic;
    history.failedStaticTranslations = fields.translations.failedStatic;
    return props;
}

} // namespace kelmora
