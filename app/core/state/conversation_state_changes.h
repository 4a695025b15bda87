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
    QString tutorId{};
    QString learnerMessage{};
    LearnerInputChannel inputChannel = LearnerInputChannel::typed;
    TutorReply reply{};
    ModelUsage usage{}; // of the reply request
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

// The learner switched English dialects in a tutor's conversation.
struct DialectChange {
    QString tutorId{};
    EnglishDialect dialect = EnglishDialect::us; // the new one
    QString markerText{};
};

// A dialect-change marker "variant-<entries + 1>" appended and the configuration switched to the dialect.
ApplicationState withDialectChange(const ApplicationState& state, const UserConfiguration& configuration,
                                   const DialectChange& change);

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

// What the dialect detection found for the learner's last messages.
struct DialectDetection {
    QString tutorId{};
    QString turnId{}; // the turn the detection was started after
    QStringList learnerMessages{};
    std::vector<nlohmann::ordered_json> pairs{}; // as the model answered them
};

// The cards of a dialect detection added to the newest exchange turn and the shown word keys
// updated; nothing when the detection's turn is gone, there is no exchange turn or no pair gives a card.
std::optional<StateWithCardCount> withDialectDetection(const ApplicationState& state,
                                                       const DialectDetection& detection);

// A tutor reply's text in one learner language.
struct ReplyTranslation {
    QString turnId{};
    QString languageTag{}; // "pl", "pt_PT"
    QString translation{};
};

// `turns` with the reply of the translation's turn translated, unless that turn is a marker or
// already has a translation into that language; nothing when no turn has that id.
std::optional<TurnList> withTranslatedTurn(const TurnList& turns, const ReplyTranslation& translation);

// A main-conversation reply translated, and what the translation request used.
struct TutorReplyTranslation {
    QString tutorId{};
    QString turnId{};
    QString languageTag{};
    QString translation{};
    ModelUsage usage{}; // of the translation request
};

// The translation stored on a main-conversation reply and the call's usage booked. Throws the
// StateError "Conversation turn does not exist." when the conversation has no such turn.
ApplicationState withTutorReplyTranslation(const ApplicationState& state, const TutorReplyTranslation& translation);

} // namespace kelmora
