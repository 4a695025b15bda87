#pragma once

#include "app/core/model/conversation_turn.h"
#include "app/core/model/domain_enumerations.h"
#include "app/core/model/model_usage.h"
#include "app/core/model/tutor_reply.h"
#include "app/core/model/user_configuration.h"
#include "app/core/state/application_state.h"

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

// The changes of a tutor's main conversation, as pure functions of the state: the store runs them
// inside its write chain and saves what they return.
namespace kelmora {

// A completed exchange and what its request measured.
struct TutorReplyCommit {
    QString tutorId;
    QString learnerMessage;
    LearnerInputChannel inputChannel = LearnerInputChannel::typed;
    TutorReply reply;
    ModelUsage usage; // of the reply request
    qint64 historyWindowStart = 0;
    qint64 sentHistoryTurns = 0;
    qint64 lastRequestInputTokens = 0; // 0 when not measured
    qint64 lastRequestInputChars = 0;
};

struct StateWithTurn {
    ApplicationState state;
    ConversationTurn turn;
};

// The exchange appended as "turn-<count + 1>", the count raised, and the ledger moved on: the open
// exchange and the reply's usage become the last turn's.
StateWithTurn withCommittedTutorReply(const ApplicationState& state, const TutorReplyCommit& commit);

// A dialect-change marker "variant-<entries + 1>" appended and the configuration switched to `dialect`.
ApplicationState withDialectChange(const ApplicationState& state, const UserConfiguration& configuration,
                                   EnglishDialect dialect, const QString& markerText, const QString& tutorId);

// The tutor's conversation, practice conversations, ledger and activity line gone, its greeting
// index one higher and, when given, the next activity line set. Turn ids are never reused.
ApplicationState withClearedConversation(const ApplicationState& state, const QString& tutorId,
                                         const std::optional<QString>& nextActivity);

ApplicationState withPreConversationActivity(const ApplicationState& state, const QString& tutorId,
                                             const QString& activity);

struct StateWithCardCount {
    ApplicationState state;
    qsizetype addedCards = 0;
};

// The cards of a dialect detection added to the newest exchange turn and the shown word keys
// updated; nothing when the turn `turnId` is gone, there is no exchange turn or no pair gives a card.
std::optional<StateWithCardCount> withDialectDetection(const ApplicationState& state, const QString& turnId,
                                                       const QStringList& learnerMessages,
                                                       const std::vector<nlohmann::ordered_json>& pairs,
                                                       const QString& tutorId);

// `turns` with the reply of turn `turnId` translated into `language`, unless that turn is a marker
// or already has a translation for it; nothing when no turn has that id.
std::optional<TurnList> withTranslatedTurn(const TurnList& turns, const QString& turnId, const QString& language,
                                           const QString& translation);

// The translation stored on a main-conversation reply and the call's usage booked. Throws the
// StateError "Conversation turn does not exist." when the conversation has no such turn.
ApplicationState withTutorReplyTranslation(const ApplicationState& state, const QString& language,
                                           const QString& translation, const QString& turnId, const QString& tutorId,
                                           const ModelUsage& usage);

} // namespace kelmora
