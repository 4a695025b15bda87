#pragma once

#include <QString>

#include <variant>

namespace kelmora {

// The tutor's main conversation.
struct MainConversationContext {
    QString tutorId{};
};

// A practice conversation on the corrected turn `trainingSourceTurnId`.
struct TrainingConversationContext {
    QString tutorId{};
    QString trainingSourceTurnId{};
};

// Which conversation a session works on; the two kinds are told apart by the alternative held.
using ConversationContext = std::variant<MainConversationContext, TrainingConversationContext>;

inline const QString& contextTutorId(const ConversationContext& context)
{
    return std::visit([](const auto& kind) -> const QString& { return kind.tutorId; }, context);
}

} // namespace kelmora
