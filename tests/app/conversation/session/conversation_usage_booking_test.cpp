/*
 * Checks how bookConversationUsage adds one model usage to a tutor's ledger, and when it leaves
 * the ledger and the disk alone. A test runs the booking coroutine to its end on a loaded store
 * and then reads the ledger back from that store, so the assertions see what the store holds and
 * not a value handed back by the call. The total, the last turn and the open exchange are separate
 * counters; the turn id and the conversationOnly flag choose which of them grow.
 */
#include "app/conversation/session/conversation_usage_booking.h"
#include "app/core/state/application_state_store.h"
#include "tests/support/run_coroutine.h"
#include "tests/support/scripted_state_saver.h"

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

const QString tutorId = QStringLiteral("emma");
const ModelUsage spent{.cacheMissTokens = 120, .completionTokens = 40, .costUsd = 0.002};

ConversationTurn exchange(const QString& id)
{
    return ConversationTurn{.id = id, .userMessage = QStringLiteral("Hi"), .tutorReply = TutorReply{.reply = "Hello"}};
}

// A loaded store whose tutor has two exchange turns.
struct LoadedStore {
    LoadedStore()
    {
        ApplicationState initial(
            ApplicationState::Values{.userConfiguration = UserConfiguration{},
                                     .conversations = {{tutorId, TurnList({exchange("turn-1"), exchange("turn-2")})}},
                                     .completedTurnCount = 2});
        store = std::make_unique<ApplicationStateStore>(
            [initial]() -> QCoro::Task<ApplicationState> { co_return initial; }, disk.saver());
        // Loading is run to its end here, so a test can book and read store->data() as soon as the
        // fixture exists.
        runCoroutine(store->load());
    }

    ConversationLedger ledger() const
    {
        // A tutor without a ledger reads as an empty one, so a comparison with ModelUsage() also
        // holds when no ledger was made.
        const auto* found = store->data()->conversationLedgers().find(tutorId);
        return found ? *found : ConversationLedger();
    }

    // Declared before store because members are destroyed in reverse order: the store, which was
    // given this object's saver, goes first.
    test::ScriptedStateSaver disk;
    std::unique_ptr<ApplicationStateStore> store;
};

class ConversationUsageBookingTest : public ::testing::Test, protected LoadedStore { };

TEST(ConversationUsageBookingRules, MainConversationBooksIntoTheLedgerItNames)
{
    struct Case {
        const char* name;
        bool conversationOnly;
        std::optional<QString> turnId;
        ModelUsage total, lastTurn, openExchange;
    };
    // The total grows in all four rows. Without a turn id the spend also lands in the open
    // exchange, unless conversationOnly is set. With an id it lands in the last turn only if that
    // turn is the newest: "turn-2" does, "turn-1" reaches the total alone.
    const Case cases[] = {
        {"open exchange", false, std::nullopt, spent, {}, spent},
        {"conversation only", true, std::nullopt, spent, {}, {}},
        {"last exchange turn", false, QStringLiteral("turn-2"), spent, spent, {}},
        {"older turn", false, QStringLiteral("turn-1"), spent, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new store for each row, since bookings add up and the expected totals are those of a
        // single booking.
        LoadedStore fresh;
        runCoroutine(bookConversationUsage(*fresh.store,
                                           {.context = MainConversationContext{tutorId},
                                            .usage = spent,
                                            .conversationOnly = c.conversationOnly,
                                            .turnId = c.turnId}));
        EXPECT_EQ(fresh.ledger().usageTotal(), c.total);
        EXPECT_EQ(fresh.ledger().usageLastTurn(), c.lastTurn);
        EXPECT_EQ(fresh.ledger().usageOpenExchange(), c.openExchange);
    }
}

TEST_F(ConversationUsageBookingTest, NothingIsSavedForAPracticeOrAZeroUsage)
{
    // The practice names the same tutor as the main conversation, so it is the kind of context
    // that keeps the spend out of this ledger.
    runCoroutine(bookConversationUsage(
        *store, {.context = TrainingConversationContext{tutorId, QStringLiteral("turn-1")}, .usage = spent}));
    runCoroutine(bookConversationUsage(*store, {.context = MainConversationContext{tutorId}, .usage = {}}));
    EXPECT_EQ(disk.count(), 0);
    EXPECT_EQ(ledger().usageTotal(), ModelUsage());
}

TEST_F(ConversationUsageBookingTest, AnUnpricedCallAloneIsUsage)
{
    // No tokens and no cost, but one unpriced call: this must not be taken for a zero usage, or
    // the call would leave no trace.
    runCoroutine(bookConversationUsage(
        *store, {.context = MainConversationContext{tutorId}, .usage = ModelUsage{.unpricedCalls = 1}}));
    EXPECT_EQ(ledger().usageTotal().unpricedCalls, 1);
}

TEST_F(ConversationUsageBookingTest, AFailedSaveIsNotTheCallersFailure)
{
    disk.failEverySave();
    EXPECT_NO_THROW(
        runCoroutine(bookConversationUsage(*store, {.context = MainConversationContext{tutorId}, .usage = spent})));
    // The booking is absent from memory too: a change that could not be saved does not stay in the
    // store.
    EXPECT_EQ(ledger().usageTotal(), ModelUsage());
}

} // namespace
} // namespace kelmora::test
