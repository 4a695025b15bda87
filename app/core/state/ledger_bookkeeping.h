#pragma once

#include "app/core/model/conversation_ledger.h"
#include "app/core/model/conversation_turn.h"
#include "app/core/model/model_usage.h"
#include "app/core/state/application_state.h"
#include "base/ordered_map.h"

#include <QString>

#include <optional>

namespace kelmora {

// Model usage reported for a tutor's conversation, to be booked into its ledger.
struct ModelUsageReport {
    QString tutorId{};
    ModelUsage usage{};
    std::optional<QString> turnId{}; // the turn the call was made for
    bool conversationOnly = false; // counts in the total only
};

// The index of the last turn that is not a dialect-change marker, if any.
std::optional<qsizetype> lastExchangeTurn(const TurnList& turns);

// The tutor's ledger, or the new one its conversation would get now.
ConversationLedger ledgerOrNew(const ApplicationState& state, const QString& tutorId);

// The state with one usage entry booked: always into the total; into the last turn when the entry
// names the tutor's last exchange turn; into the open exchange when it names no turn and is not
// conversation-only.
ApplicationState withUsage(const ApplicationState& state, const ModelUsageReport& entry);

// The ledgers around a commit during which usage was drained.
struct LedgerVersions {
    OrderedMap<ConversationLedger> changed{}; // as the commit's change made them
    OrderedMap<ConversationLedger> before{}; // of the state the change started from
    OrderedMap<ConversationLedger> drained{}; // as the drain left them
};

// The ledgers a commit saves when usage was drained while its change was being made: a ledger the
// change replaced itself stays; every other one takes what the drain left.
OrderedMap<ConversationLedger> ledgersKeepingDrainedUsage(const LedgerVersions& versions);

} // namespace kelmora
