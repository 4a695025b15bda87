/*
 * Checks that delays on a virtual clock end only when a test advances it, and that the coroutines
 * waiting on them resume inside that advance. The parameterized suite starts one coroutine per
 * delay, advances once and compares the order of resumption with its case table. The later tests
 * cover waits begun during an advance, wall time set apart from monotonic time, and the real
 * clock, whose delays need the event loop to turn.
 */
#include "base/clock.h"
#include "tests/support/pending_events.h"
#include "tests/support/task_probe.h"
#include "tests/support/virtual_clock.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <deque>

namespace kelmora::test {
namespace {

using namespace std::chrono_literals;

// The numbers in fired are indexes into delays, in the order the waits should end. An index left
// out belongs to a wait that must still be pending after the advance.
struct DelayOrderCase {
    const char* name;
    std::vector<std::chrono::milliseconds> delays;
    std::chrono::milliseconds advanceBy;
    QList<int> fired;
};

class VirtualClockOrderTest : public ::testing::TestWithParam<DelayOrderCase> { };

TEST_P(VirtualClockOrderTest, FiresTheDueDelaysByDueTimeThenByOrderOfAsking)
{
    const auto& c = GetParam();
    VirtualClock clock;
    QList<int> fired;
    QList<std::chrono::milliseconds> firedAt;
    // A deque grows at its end without moving the elements it holds, so the earlier probes keep
    // their addresses while later ones are added.
    std::deque<TaskProbe<void>> probes;
    // A named lambda: a coroutine lambda's captures live in the lambda object, not in its frame.
    auto waitAndRecord = [&](int index) -> QCoro::Task<void> {
        co_await clock.delay(c.delays[index]);
        fired << index;
        firedAt << clock.monotonicNow();
    };
    for (int index = 0; index < int(c.delays.size()); ++index)
        probes.emplace_back(waitAndRecord(index));
    EXPECT_TRUE(fired.isEmpty());

    clock.advance(c.advanceBy);

    EXPECT_EQ(fired, c.fired);
    // A negative delay counts as due at once, so -5ms is expected to fire at 0ms.
    for (int position = 0; position < fired.size(); ++position)
        EXPECT_EQ(firedAt[position], std::max(c.delays[fired[position]], 0ms)) << "fires showing its due time";
    // With delays of 10, 11 and 500ms and an advance of 10ms, one fires and 3 - 1 = 2 stay
    // pending.
    EXPECT_EQ(clock.pendingDelayCount(), int(c.delays.size()) - int(c.fired.size()));
    EXPECT_EQ(clock.monotonicNow(), c.advanceBy);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VirtualClockOrderTest,
    ::testing::Values(DelayOrderCase{"ByDueTime", {30ms, 10ms, 20ms}, 30ms, {1, 2, 0}},
                      DelayOrderCase{"EqualTimesInOrderOfAsking", {10ms, 10ms, 5ms, 10ms}, 10ms, {2, 0, 1, 3}},
                      DelayOrderCase{"OnlyThoseDue", {10ms, 11ms, 500ms}, 10ms, {0}},
                      DelayOrderCase{"ZeroAndNegativeFireOnAdvanceOfZero", {0ms, -5ms, 1ms}, 0ms, {0, 1}},
                      DelayOrderCase{"NothingBeforeTheAdvance", {1ms}, 0ms, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VirtualClockTest, DelaysStartedByResumedCodeFireWithinTheSameAdvance)
{
    VirtualClock clock;
    QList<std::chrono::milliseconds> ticks;
    auto tick = [&]() -> QCoro::Task<void> {
        for (int count = 0; count < 5; ++count) {
            // Each wait must count from the moment the previous one ended, not from the end of the
            // advance. An advance of 350ms therefore shows 100, 200 and 300ms, with the fourth
            // wait due at 400ms.
            co_await clock.delay(100ms);
            ticks << clock.monotonicNow();
        }
    };
    TaskProbe<void> ticker(tick());
    clock.advance(350ms);
    EXPECT_EQ(ticks, (QList<std::chrono::milliseconds>{100ms, 200ms, 300ms}));
    EXPECT_FALSE(ticker.isDone());
    // This reaches 500ms and covers the last two waits, at 400 and 500ms.
    clock.advance(150ms);
    EXPECT_TRUE(ticker.succeeded());
}

TEST(VirtualClockTest, WallTimeFollowsAdvancesAndCanJumpAlone)
{
    const QDateTime start(QDate(2025, 3, 30), QTime(23, 59, 59, 500), QTimeZone::utc());
    VirtualClock clock(start);
    clock.advance(700ms);
    EXPECT_EQ(clock.now(), start.addMSecs(700));

    const QDateTime jumped(QDate(2024, 1, 1), QTime(0, 0), QTimeZone::utc());
    // Begun at 700ms of monotonic time, so due at 800ms wherever the wall clock is moved
    // meanwhile.
    TaskProbe<void> waiting(clock.delay(100ms));
    clock.setNow(jumped);
    EXPECT_EQ(clock.now(), jumped);
    EXPECT_EQ(clock.monotonicNow(), 700ms);
    EXPECT_FALSE(waiting.isDone()) << "a wall-clock jump fires no delay";
    clock.advance(100ms);
    EXPECT_TRUE(waiting.succeeded());
    EXPECT_EQ(clock.now(), jumped.addMSecs(100));
}

TEST(SystemClockTest, ZeroDelayCompletesOnALaterTurn)
{
    SystemClock clock;
    const auto before = clock.monotonicNow();
    TaskProbe<void> probe(clock.delay(0ms));
    EXPECT_FALSE(probe.isDone());
    // Waiting for a second zero delay runs the event loop, which gives the first one, asked for
    // earlier, its turn.
    QCoro::waitFor(clock.delay(0ms));
    runPendingEvents();
    EXPECT_TRUE(probe.succeeded());
    EXPECT_GE(clock.monotonicNow(), before);
    EXPECT_LE(qAbs(clock.now().msecsTo(QDateTime::currentDateTime())), 1000);
}

} // namespace
} // namespace kelmora::test
