#pragma once

#include "app/core/model/conversation_context.h"
#include "app/core/model/model_usage.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace kelmora {

class ApplicationStateStore;

// Model usage a conversation's call reported.
struct ConversationUsage {
    ConversationContext context{};
    ModelUsage usage{};
    bool conversationOnly = false; // counts in the ledger's total only
    std::optional<QString> turnId{}; // the turn the call was made for
};

// Books the usage into the tutor's ledger and waits for it. Only main conversations book, and only
// a usage that is not all zero; practice conversations book nothing. A failed booking is ignored:
// usage is bookkeeping, never a reason to fail the conversation's work.
QCoro::Task<void> bookConversationUsage(ApplicationStateStore& store, ConversationUsage booking);

} // namespace kelmora
