/*
 * Checks that SerialChain runs asynchronous operations one after another in the order of the run
 * calls, and that each caller gets the result or exception of its own operation. Operations are
 * coroutine lambdas that wait on a virtual clock, so a test decides when time passes and no real
 * waiting takes place. Probes hold the returned tasks and show their outcome. The remaining tests
 * cover when an operation starts, how long its captures live, what happens to queued work when the
 * chain is destroyed, and very long queues.
 */
#include "base/errors.h"
#include "base/serial_chain.h"
#include "tests/support/pending_events.h"
#include "tests/support/task_probe.h"
#include "tests/support/virtual_clock.h"

#include <gtest/gtest.h>

#include <deque>

namespace kelmora::test {
namespace {

using namespace std::chrono_literals;

struct StepCase {
    const char* name;
    // Per operation: how long it takes, and whether it fails at its end.
    std::vector<std::pair<std::chrono::milliseconds, bool>> steps;
};

class SerialChainOrderTest : public ::testing::TestWithParam<StepCase> { };

TEST_P(SerialChainOrderTest, RunsOneAtATimeInCallOrderEachWithItsOwnOutcome)
{
    VirtualClock clock;
    SerialChain chain;
    QStringList events;
    std::deque<TaskProbe<int>> probes;
    const auto& steps = GetParam().steps;
    for (int index = 0; index < int(steps.size()); ++index) {
        // The index is captured by value because the loop variable changes before most operations
        // start. The captured references all outlive the operations, which end within the clock
        // advance below.
        probes.emplace_back(chain.run([&, index]() -> QCoro::Task<int> {
            events << QStringLiteral("start %1").arg(index);
            co_await clock.delay(steps[index].first);
            events << QStringLiteral("end %1").arg(index);
            if (steps[index].second)
                throw StateError(QStringLiteral("failed %1").arg(index));
            co_return index * 10;
        }));
    }
    // One advance has to carry the whole queue, although later delays are requested while it is
    // under way. The longest table row needs 50 + 30 + 10 = 90 ms, well within a second.
    clock.advance(1s);

    // The start of an operation must directly follow the end of the one before it, so two
    // overlapping operations would show up here as two starts in a row.
    QStringList expected;
    for (int index = 0; index < int(steps.size()); ++index) {
        expected << QStringLiteral("start %1").arg(index) << QStringLiteral("end %1").arg(index);
        if (steps[index].second) {
            EXPECT_EQ(probes[index].failureText(), QStringLiteral("failed %1").arg(index));
        } else {
            ASSERT_TRUE(probes[index].succeeded()) << index;
            EXPECT_EQ(probes[index].value(), index * 10);
        }
    }
    EXPECT_EQ(events, expected);
    EXPECT_TRUE(chain.isIdle());
}

// In the first row the shortest delay comes last, so operations running side by side would end in
// reverse order. The rows with failures show that an exception reaches its own caller and does not
// stop the operations behind it.
INSTANTIATE_TEST_SUITE_P(Cases, SerialChainOrderTest,
                         ::testing::Values(StepCase{"LongestFirst", {{50ms, false}, {30ms, false}, {10ms, false}}},
                                           StepCase{"FailureInTheMiddle", {{10ms, false}, {20ms, true}, {0ms, false}}},
                                           StepCase{"EveryOneFails", {{5ms, true}, {5ms, true}}},
                                           StepCase{"InstantOperations",
                                                    {{0ms, false}, {0ms, true}, {0ms, false}, {0ms, false}}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SerialChainTest, CallsAnOperationOnlyWhenItsTurnComes)
{
    VirtualClock clock;
    SerialChain chain;
    bool secondStarted = false;
    TaskProbe<void> first(chain.run([&]() -> QCoro::Task<void> { co_await clock.delay(10ms); }));
    TaskProbe<void> second(chain.run([&]() -> QCoro::Task<void> {
        secondStarted = true;
        co_return;
    }));
    EXPECT_FALSE(chain.isIdle());
    // Running the waiting events first shows that the second operation is held back by the first,
    // and not just by an event loop that had no chance to run.
    runPendingEvents();
    EXPECT_FALSE(secondStarted);
    clock.advance(10ms);
    EXPECT_TRUE(first.succeeded());
    EXPECT_TRUE(secondStarted);
    EXPECT_TRUE(second.succeeded());
}

TEST(SerialChainTest, AnIdleChainStartsTheOperationAtOnce)
{
    SerialChain chain;
    bool started = false;
    TaskProbe<void> probe(chain.run([&]() -> QCoro::Task<void> {
        started = true;
        co_return;
    }));
    // Neither the event loop nor a clock has run since the call, so the operation must have
    // started inside run itself.
    EXPECT_TRUE(started);
    EXPECT_TRUE(probe.succeeded());
    EXPECT_TRUE(chain.isIdle());
}

TEST(SerialChainTest, KeepsTheOperationsCapturesAliveAcrossItsAwaits)
{
    VirtualClock clock;
    SerialChain chain;
    const QString text = QStringLiteral("a captured text long enough to live on the heap");
    // A coroutine lambda reads its captures through the closure object, and this closure is a
    // temporary that ends with the statement. The chain has to keep its own copy until the task
    // ends, or text would be read after its destruction.
    TaskProbe<QString> probe(chain.run([&clock, text]() -> QCoro::Task<QString> {
        co_await clock.delay(5ms);
        co_return text + QStringLiteral("!");
    }));
    clock.advance(5ms);
    ASSERT_TRUE(probe.succeeded());
    EXPECT_EQ(probe.value(), text + QStringLiteral("!"));
}

TEST(SerialChainTest, OperationsQueuedOnADestroyedChainStillRun)
{
    VirtualClock clock;
    std::deque<TaskProbe<int>> probes;
    {
        // The chain is destroyed while the first operation waits on the clock and two more are
        // queued. The clock is declared outside because the operations still use it, and they need
        // 3 ms of the 10 given below.
        SerialChain chain;
        for (int index = 0; index < 3; ++index)
            probes.emplace_back(chain.run([&clock, index]() -> QCoro::Task<int> {
                co_await clock.delay(1ms);
                co_return index;
            }));
    }
    clock.advance(10ms);
    for (int index = 0; index < 3; ++index)
        EXPECT_EQ(probes[index].value(), index);
}

TEST(SerialChainTest, ALongQueueOfInstantOperationsDoesNotNestOnTheStack)
{
    VirtualClock clock;
    SerialChain chain;
    // The gate keeps the chain busy, so the operations below pile up behind it instead of running
    // at once inside run.
    TaskProbe<void> gate(chain.run([&]() -> QCoro::Task<void> { co_await clock.delay(1ms); }));
    int completed = 0;
    std::deque<TaskProbe<void>> probes;
    for (int index = 0; index < 20000; ++index)
        probes.emplace_back(chain.run([&]() -> QCoro::Task<void> {
            ++completed;
            co_return;
        }));
    // Opening the gate releases 20000 operations that finish without waiting. If each one started
    // the next from within its own completion, the calls would nest 20000 deep and could overflow
    // the stack.
    clock.advance(1ms);
    EXPECT_EQ(completed, 20000);
    EXPECT_TRUE(chain.isIdle());
}

} // namespace
} // namespace kelmora::test
