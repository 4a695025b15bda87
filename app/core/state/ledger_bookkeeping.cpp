#include "app/core/state/ledger_bookkeeping.h"

#include <algorithm>

namespace kelmora {

namespace {

bool isSameLedger(const ConversationLedger* left, const ConversationLedger* right)
{
    if (!left || !right)
        return left == right;
    return left->isSameAs(*right);
}

} // namespace

std::optional<qsizetype> lastExchangeTurn(const TurnList& turns)
{
    const auto found = std::find_if(turns.crbegin(), turns.crend(),
                                    [](const ConversationTurn& turn) { return !turn.isDialectChangeMarker(); });
    if (found == turns.crend())
        return std::nullopt;
    return std::distance(found, turns.crend()) - 1;
}

ConversationLedger ledgerOrNew(const ApplicationState& state, const QString& tutorId)
{
    if (const ConversationLedger* ledger = state.conversationLedgers().find(tutorId))
        return *ledger;
    return ConversationLedger::newFor(state.conversationFor(tutorId));
}

ApplicationState withUsage(const ApplicationState& state, const ModelUsageReport& entry)
{
    const ConversationLedger ledger = ledgerOrNew(state, entry.tutorId);
    ConversationLedger::Changes changes{.usageTotal = ledger.usageTotal() + entry.usage};
    if (entry.turnId) {
        const TurnList* turns = state.conversations().find(entry.tutorId);
        const std::optional<qsizetype> last = turns ? lastExchangeTurn(*turns) : std::nullopt;
        if (last && (*turns)[*last].id == *entry.turnId)
            changes.usageLastTurn = ledger.usageLastTurn() + entry.usage;
    } else if (!entry.conversationOnly) {
        changes.usageOpenExchange = ledger.usageOpenExchange() + entry.usage;
    }
    return state.copyWith(
        {.conversationLedgers = state.conversationLedgers().with(entry.tutorId, ledger.copyWith(changes))});
}

OrderedMap<ConversationLedger> ledgersKeepingDrainedUsage(const LedgerVersions& versions)
{
    OrderedMap<ConversationLedger> merged = versions.changed;
    for (const auto& [tutorId, ledger] : versions.drained) {
        if (isSameLedger(versions.changed.find(tutorId), versions.before.find(tutorId)))
            merged.insertOrAssign(tutorId, ledger);
    }
    return merged;
}

} // namespace kelmora
