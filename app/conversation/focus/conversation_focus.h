#pragma once

#include "app/core/model/conversation_turn.h"
#include "app/core/model/domain_enumerations.h"

#include <QList>
#include <QString>

#include <optional>

namespace kelmora {

// A conversation mode the learner can pick; the screen derives element ids from `id`.
struct ConversationModeChoice {
    LearnerGoal learnerGoal;
    QString id; // "vent", "learn", "sort", "decide", "chat"

    // The five choices, in the order the screen lists them.
    static const QList<ConversationModeChoice>& values();
    static std::optional<ConversationModeChoice> forGoal(std::optional<LearnerGoal> goal);

    // The learner message that asks the tutor for this mode (a shared English text).
    QString message() const;

    friend bool operator==(const ConversationModeChoice&, const ConversationModeChoice&) = default;
};

// The learner message that asks the tutor for another topic (a shared English text).
QString conversationTopicChangeMessage();

// What the conversation is about now, as the newest exchange's reply judged it.
struct ConversationFocusSummary {
    std::optional<ConversationModeChoice> mode;
    std::optional<QString> topic;

    // From the newest turn that is no dialect-change marker; empty when there is none.
    static ConversationFocusSummary fromHistory(const TurnList& turns);

    friend bool operator==(const ConversationFocusSummary&, const ConversationFocusSummary&) = default;
};

} // namespace kelmora
