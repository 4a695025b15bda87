/*
 * Builds application states and answers lookups in them. The values sit behind a shared pointer to
 * const, so a change never touches an existing state: copyWith puts together a full set of values
 * and wraps it in a new one. Lookups by tutor id hand out copies and give an empty list, zero or
 * no value for an unknown id, so callers need no check of their own.
 */
#include "app/core/state/application_state.h"

namespace kelmora {

namespace {

// Takes the result of a map lookup, null when nothing was found, and copies the value so that no
// pointer into the state gets out.
template<typename T>
std::optional<T> optionalOf(const T* value)
{
    return value ? std::optional<T>(*value) : std::nullopt;
}

} // namespace

ApplicationState::ApplicationState()
    : ApplicationState(Values{})
{
}

ApplicationState::ApplicationState(Values values)
    : values_(std::make_shared<const Values>(std::move(values)))
{
}

ApplicationState ApplicationState::copyWith(const Changes& changes) const
{
    const Values& old = *values_;
    // A member that is itself optional takes the old value whenever the change holds none. An
    // empty optional therefore means "keep", not "clear", and clearing needs the separate flags.
    Values values{
        .userConfiguration = changes.userConfiguration ? changes.userConfiguration : old.userConfiguration,
        .conversations = changes.conversations.value_or(old.conversations),
        .trainingConversations = changes.trainingConversations.value_or(old.trainingConversations),
        .greetingIndexes = changes.greetingIndexes.value_or(old.greetingIndexes),
        .preConversationActivities = changes.preConversationActivities.value_or(old.preConversationActivities),
        .conversationLedgers = changes.conversationLedgers.value_or(old.conversationLedgers),
        .dialectCardWordKeys = changes.dialectCardWordKeys.value_or(old.dialectCardWordKeys),
        .completedTurnCount = changes.completedTurnCount.value_or(old.completedTurnCount),
        .permissionInterruption
        = changes.permissionInterruption ? changes.permissionInterruption : old.permissionInterruption,
        .returnScreenId = changes.returnScreenId ? changes.returnScreenId : old.returnScreenId,
        .uiLanguageScreenPassed = changes.uiLanguageScreenPassed.value_or(old.uiLanguageScreenPassed),
        .debug = changes.debug ? changes.debug : old.debug,
    };
    // Applied after the merge, which is why the flag beats a value given in the same change.
    if (changes.clearPermissionInterruption)
        values.permissionInterruption.reset();
    if (changes.clearReturnScreenId)
        values.returnScreenId.reset();
    return ApplicationState(std::move(values));
}

TurnList ApplicationState::conversationFor(const QString& tutorId) const
{
    const TurnList* turns = values_->conversations.find(tutorId);
    return turns ? *turns : TurnList();
}

std::optional<TrainingConversation> ApplicationState::trainingForSource(const QString& tutorId,
                                                                        const QString& sourceTurnId) const
{
    const TrainingsBySourceTurn* trainings = values_->trainingConversations.find(tutorId);
    // An unknown tutor and a tutor without practice for this turn give the same empty result.
    return trainings ? optionalOf(trainings->find(sourceTurnId)) : std::nullopt;
}

std::optional<ConversationLedger> ApplicationState::conversationLedgerFor(const QString& tutorId) const
{
    return optionalOf(values_->conversationLedgers.find(tutorId));
}

qint64 ApplicationState::greetingIndexFor(const QString& tutorId) const
{
    const qint64* index = values_->greetingIndexes.find(tutorId);
    return index ? *index : 0;
}

std::optional<QString> ApplicationState::preConversationActivityFor(const QString& tutorId) const
{
    return optionalOf(values_->preConversationActivities.find(tutorId));
}

json::Json launchDebugOf(const std::optional<ApplicationState>& state)
{
    if (!state || !state->debug())
        return json::Json::object();
    return *state->debug();
}

} // namespace kelmora
