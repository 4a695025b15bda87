/*
 * Turns the usage of a main conversation into a report for the store and drops every other booking
 * before the store is called.
 */
#include "app/conversation/session/conversation_usage_booking.h"

#include "app/core/state/application_state_store.h"

namespace kelmora {

QCoro::Task<void> bookConversationUsage(ApplicationStateStore& store, ConversationUsage booking)
{
    // Null for any other kind of context. It points into `booking`, whose context stays untouched
    // when the turn id is moved out below.
    const auto* main = std::get_if<MainConversationContext>(&booking.context);
    if (!main || booking.usage.isZero())
        co_return;
    ModelUsageReport report{.tutorId = main->tutorId,
                            .usage = booking.usage,
                            .turnId = std::move(booking.turnId),
                            .conversationOnly = booking.conversationOnly};
    try {
        co_await store.addModelUsage(std::move(report));
    } catch (...) {
    }
}

} // namespace kelmora
