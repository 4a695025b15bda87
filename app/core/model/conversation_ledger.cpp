#include "app/core/model/conversation_ledger.h"

namespace kelmora {

ConversationLedger::ConversationLedger()
    : ConversationLedger(Values{})
{
}

ConversationLedger::ConversationLedger(const Values& values)
    : values_(std::make_shared<const Values>(values))
{
}

ConversationLedger ConversationLedger::newFor(const TurnList& conversation)
{
    return ConversationLedger(Values{.usageFromTurn = exchangeTurnCount(conversation) + 1});
}

ConversationLedger ConversationLedger::copyWith(const Changes& changes) const
{
    const Values& old = *values_;
    return ConversationLedger(Values{
        .historyWindowStart = changes.historyWindowStart.value_or(old.historyWindowStart),
        .lastSentHistoryTurns = changes.lastSentHistoryTurns.value_or(old.lastSentHistoryTurns),
        .usageTotal = changes.usageTotal.value_or(old.usageTotal),
        .usageLastTurn = changes.usageLastTurn.value_or(old.usageLastTurn),
        .usageOpenExchange = changes.usageOpenExchange.value_or(old.usageOpenExchange),
        .usageFromTurn = old.usageFromTurn,
        .lastRequestInputTokens = changes.lastRequestInputTokens.value_or(old.lastRequestInputTokens),
        .lastRequestInputChars = changes.lastRequestInputChars.value_or(old.lastRequestInputChars),
    });
}

} // namespace kelmora
