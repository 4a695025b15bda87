#pragma once

#include "app/core/model/conversation_turn.h"

#include <QString>

#include <optional>

namespace kelmora {

// A practice conversation on one corrected turn: exchange turns only, all typed.
struct TrainingConversation {
    std::optional<QString> openingUserMessage{};
    TurnList turns{};

    TrainingConversation withTurns(TurnList newTurns) const { return {openingUserMessage, std::move(newTurns)}; }
};

} // namespace kelmora
