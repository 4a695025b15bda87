#pragma once

#include "app/core/model/conversation_turn.h"
#include "app/core/model/domain_enumerations.h"
#include "app/core/model/tutor.h"
#include "app/core/model/user_configuration.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

namespace kelmora {

// A main conversation as the request shows it.
struct MainConversationPromptContext {
    std::optional<QString> preConversationActivity{};
    TurnList historyTurns{}; // exchange turns only, oldest first
    qint64 historyWindowStart = 0;
    QString greeting{};
};

// A training conversation on one corrected turn, with the main conversation as background.
struct TrainingConversationPromptContext {
    std::optional<QString> preConversationActivity{};
    TurnList backgroundTurns{};
    TurnList trainingTurns{};
    ConversationTurn sourceTurn{};
    std::optional<QString> openingUserMessage{};
};

using TutorConversationPromptContext = std::variant<MainConversationPromptContext, TrainingConversationPromptContext>;

// Everything a tutor-reply request is built from.
struct TutorReplyRequest {
    Tutor tutor{};
    EnglishDialect currentEnglishDialect = EnglishDialect::us;
    UserProfile userProfile{};
    QString learnerText{};
    TutorConversationPromptContext promptContext{};
    std::optional<QString> extraSystemText{};
};

// The extra system text of a retry: every repair instruction of the failed attempts, once each.
QString repairInstructionsSystemText(const QStringList& instructions);

} // namespace kelmora
