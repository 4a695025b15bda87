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

// A practice asked for on a tutor's corrected turn.
struct TrainingOpening {
    QString tutorId{};
    QString sourceTurnId{};
    QString openingMessage{}; // the practice's first message when it is new
};

// The practice on the corrected source turn: the existing one, or a new one opened with the opening
// message. Throws the StateError "Training source turn does not exist." unless the tutor's
// conversation has that exchange turn with a complete correction.
TrainingStart resumedOrNewTraining(const ApplicationState& state, const TrainingOpening& opening);

// A completed exchange of a practice.
struct TrainingReplyCommit {
    QString tutorId{};
    QString sourceTurnId{};
    QString learnerMessage{};
    TutorReply reply{};
};

// The exchange appended to the practice as "turn-<count + 1>" and the count raised. Throws the
// StateError "Training conversation does not exist." when there is no such practice.
StateWithTurn withCommittedTrainingReply(const ApplicationState& state, const TrainingReplyCommit& commit);

// A practice reply translated.
struct TrainingReplyTranslation {
    QString tutorId{};
    QString sourceTurnId{};
    QString turnId{};
    QString languageTag{};
    QString translation{};
};

// The translation stored on a practice reply. Throws the StateErrors "Training conversation does not
// exist." and "Training turn does not exist.".
ApplicationState withTrainingReplyTranslation(const ApplicationState& state,
                                              const TrainingReplyTranslation& translation);

} // namespace kelmora
