#include "app/core/state/training_state_changes.h"

#include "base/errors.h"
#include "base/saturating_integer.h"

#include <algorithm>

namespace kelmora {

namespace {

TrainingConversation requireTraining(const ApplicationState& state, const QString& tutorId, const QString& sourceTurnId)
{
    auto training = state.trainingForSource(tutorId, sourceTurnId);
    if (!training)
        throw StateError(QStringLiteral("Training conversation does not exist."));
    return std::move(*training);
}

ApplicationState withTraining(const ApplicationState& state, const QString& tutorId, const QString& sourceTurnId,
                              TrainingConversation training)
{
    const TrainingsBySourceTurn* existing = state.trainingConversations().find(tutorId);
    TrainingsBySourceTurn trainings = existing ? *existing : TrainingsBySourceTurn();
    trainings.insertOrAssign(sourceTurnId, std::move(training));
    return state.copyWith({.trainingConversations = state.trainingConversations().with(tutorId, std::move(trainings))});
}

} // namespace

TrainingStart resumedOrNewTraining(const ApplicationState& state, const TrainingOpening& opening)
{
    const QString& tutorId = opening.tutorId;
    const QString& sourceTurnId = opening.sourceTurnId;
    const TurnList turns = state.conversationFor(tutorId);
    const bool sourceExists = std::any_of(turns.cbegin(), turns.cend(), [&](const ConversationTurn& turn) {
        return turn.id == sourceTurnId && !turn.isDialectChangeMarker() && turn.tutorReply.hasCompleteCorrection();
    });
    if (!sourceExists)
        throw StateError(QStringLiteral("Training source turn does not exist."));
    if (auto existing = state.trainingForSource(tutorId, sourceTurnId))
        return {std::move(*existing), std::nullopt};
    TrainingConversation training{.openingUserMessage = opening.openingMessage};
    return {training, withTraining(state, tutorId, sourceTurnId, training)};
}

StateWithTurn withCommittedTrainingReply(const ApplicationState& state, const TrainingReplyCommit& commit)
{
    const TrainingConversation training = requireTraining(state, commit.tutorId, commit.sourceTurnId);
    const qint64 count = saturatingAdd(state.completedTurnCount(), 1);
    const ConversationTurn turn{
        .id = QStringLiteral("turn-%1").arg(count), .userMessage = commit.learnerMessage, .tutorReply = commit.reply};
    TurnList turns = training.turns;
    turns.append(turn);
    const ApplicationState withTurn
        = withTraining(state, commit.tutorId, commit.sourceTurnId, training.withTurns(std::move(turns)));
    return {withTurn.copyWith({.completedTurnCount = count}), turn};
}

ApplicationState withTrainingReplyTranslation(const ApplicationState& state,
                                              const TrainingReplyTranslation& translation)
{
    const TrainingConversation training = requireTraining(state, translation.tutorId, translation.sourceTurnId);
    auto turns = withTranslatedTurn(training.turns,
                                    {
                                        .turnId = translation.turnId,
                                        .languageTag = translation.languageTag,
                                        .translation = translation.translation,
                                    });
    if (!turns)
        throw StateError(QStringLiteral("Training turn does not exist."));
    return withTraining(state, translation.tutorId, translation.sourceTurnId, training.withTurns(std::move(*turns)));
}

} // namespace kelmora
