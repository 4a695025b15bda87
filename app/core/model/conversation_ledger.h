#pragma once

#include "app/core/model/conversation_turn.h"
#include "app/core/model/model_usage.h"

#include <QtGlobal>

#include <memory>
#include <optional>

namespace kelmora {

// Per tutor, what the conversation engine remembers between requests: where the history window
// starts and what the conversation has cost. Compares by identity (`isSameAs`): a copy of a
// ledger value is the same ledger, a ledger made with `copyWith` is a new one.
class ConversationLedger {
public:
    struct Values {
        qint64 historyWindowStart = 0; // index among the exchange turns
        qint64 lastSentHistoryTurns = 0; // exchange turns of history in the last request
        ModelUsage usageTotal{};
        ModelUsage usageLastTurn{};
        ModelUsage usageOpenExchange{}; // spent since the last completed turn
        qint64 usageFromTurn = 1; // 1-based ordinal among exchange turns of the first covered turn
        qint64 lastRequestInputTokens = 0;
        qint64 lastRequestInputChars = 0;
    };

    // What a copy replaces; a member not given keeps its value. `usageFromTurn` never changes.
    struct Changes {
        std::optional<qint64> historyWindowStart{};
        std::optional<qint64> lastSentHistoryTurns{};
        std::optional<ModelUsage> usageTotal{};
        std::optional<ModelUsage> usageLastTurn{};
        std::optional<ModelUsage> usageOpenExchange{};
        std::optional<qint64> lastRequestInputTokens{};
        std::optional<qint64> lastRequestInputChars{};
    };

    // Everything 0 or zero and `usageFromTurn` 1 (also what damaged stored entries read as).
    ConversationLedger();
    explicit ConversationLedger(const Values& values);

    // The ledger a conversation gets when it first needs one: its figures start with the turn
    // after the exchange turns it already holds.
    static ConversationLedger newFor(const TurnList& conversation);

    qint64 historyWindowStart() const noexcept { return values_->historyWindowStart; }
    qint64 lastSentHistoryTurns() const noexcept { return values_->lastSentHistoryTurns; }
    const ModelUsage& usageTotal() const noexcept { return values_->usageTotal; }
    const ModelUsage& usageLastTurn() const noexcept { return values_->usageLastTurn; }
    const ModelUsage& usageOpenExchange() const noexcept { return values_->usageOpenExchange; }
    qint64 usageFromTurn() const noexcept { return values_->usageFromTurn; }
    qint64 lastRequestInputTokens() const noexcept { return values_->lastRequestInputTokens; }
    qint64 lastRequestInputChars() const noexcept { return values_->lastRequestInputChars; }
    const Values& values() const noexcept { return *values_; }

    ConversationLedger copyWith(const Changes& changes) const;

    bool isSameAs(const ConversationLedger& other) const noexcept { return values_ == other.values_; }

private:
    std::shared_ptr<const Values> values_;
};

} // namespace kelmora
