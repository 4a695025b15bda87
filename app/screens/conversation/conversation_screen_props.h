#pragma once

#include "app/conversation/client/daily_usage_limit.h"
#include "app/core/model/turn_list.h"
#include "app/screens/conversation/composer/conversation_composer_props.h"
#include "app/screens/conversation/conversation_screen_fields.h"
#include "app/screens/conversation/history/conversation_history_props.h"

#include <QString>

#include <optional>

namespace kelmora {

// The session is sending, waiting for or saving a turn.
bool turnInFlight(const ConversationState& state);
// The composer stands in the dock: always during a profile edit; otherwise not while a turn
// waits or failed without speech feedback to show.
bool composerShown(const ConversationScreenFields& fields);
// Mode and topic may be asked for: no turn in flight, the composer shown and idle or holding a
// transcript, and the daily limit not reached.
bool focusActionsAvailable(const ConversationScreenFields& fields, const DailyUsageView& usage);

// What the mapping reads beside the controller's fields.
struct ConversationScreenInputs {
    const ConversationScreenFields& fields;
    QString messageDraft{};
    QString profileDraft{};
    TurnList turns{};
    bool training = false;
    QString greeting{};
    std::optional<QString> openingMessage{};
    DailyUsageView usage{};
};

// What the conversation screen's widgets are given at a refresh.
struct ConversationScreenProps {
    bool composerShown = true;
    bool focusActionsAvailable = false;
    ConversationComposerProps composer{};
    ConversationHistoryProps history{};
};

ConversationScreenProps conversationScreenProps(const ConversationScreenInputs& inputs);

} // namespace kelmora
