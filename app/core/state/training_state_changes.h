#pragma once

#include "app/core/model/training_conversation.h"
#include "app/core/model/tutor_reply.h"
#include "app/core/state/application_state.h"
#include "app/core/state/conversation_state_changes.h"

#include <QString>

#include <optional>

// The changes of practice conversations, as pure functions of the state. Practice turns take their
// ids from the application-wide turn count but touch no ledger.
namespace kelmora {

struct TrainingStart {
    TrainingConversation training;
    std::optional<ApplicationState> state; // absent when the practice existed already
};

// The practice on the corrected turn `sourceTurnId`: the existing one, or a new one opened with
// `openingMessage`. Throws the StateError "Training source turn does not exist." unless the tutor's
// conversation has that exchange turn with a complete correction.
TrainingStart resumedOrNewTraining(const ApplicationState& state, const QString& openingMessage,
                                   const QString& sourceTurnId, const QString& tutorId);

// The exchange appended to the practice as "turn-<count + 1>" and the count raised. Throws the
// StateError "Training conversation does not exist." when there is no such practice.
StateWithTurn withCommittedTrainingReply(const ApplicationState& state, const QString& sourceTurnId,
                                         const QString& tutorId, const TutorReply& reply,
                                         const QString& learnerMessage);

// The translation stored on a practice reply. Throws the StateErrors "Training conversation does not
// exist." and "Training turn does not exist.".
ApplicationState withTrainingReplyTranslation(const ApplicationState& state, const QString& language,
                                              const QString& sourceTurnId, const QString& translation,
                                              const QString& turnId, const QString& tutorId);

} // namespace kelmora
