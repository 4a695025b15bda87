/*
 * Checks that a SharedCompletion hands one outcome, a value or an exception, to many awaiting
 * coroutines, whether they begin to wait before or after it is set. Copies refer to the same
 * state, so a test can await one copy and complete another. The outcome can be set once, and a
 * second attempt throws StateError. The last tests use share(), which turns a task into such a
 * completion so that several callers can await a single run of it.
 */
#include "base/shared_completion.h"
#include "tests/support/task_probe.h"
#include "tests/support/virtual_clock.h"

#include <gtest/gtest.h>

#include <deque>
#include <stdexcept>

namespace kelmora::test {
namespace {

using namespace std::chrono_literals;

// The completion is taken by value, so the coroutine frame holds its own copy for as long as it
// waits. The order list is a reference and must outlive the task. If the completion fails,
// co_await throws and the name is not added.
QCoro::Task<QString> awaitInto(SharedCompletion<QString> completion, QStringList& order, QString name)
{
    QString value = co_await completion;
    order << name;
    co_return value;
}

struct OutcomeCase {
    const char* name;
    bool fails;
};

class SharedCompletionOutcomeTest : public ::testing::TestWithParam<OutcomeCase> { };

TEST_P(SharedCompletionOutcomeTest, EveryAwaiterEarlyOrLateGetsTheOneOutcome)
{
    SharedCompletion<QString> completion;
    QStringList order;
    std::deque<TaskProbe<QString>> early;
    for (const char* name : {"a", "b", "c"})
        early.emplace_back(awaitInto(completion, order, QString::fromLatin1(name)));
    EXPECT_FALSE(early.front().isDone());

    if (GetParam().fails)
        completion.fail(std::make_exception_ptr(FormatError(QStringLiteral("broken"))));
    else
        completion.complete(QStringLiteral("value"));
    // This awaiter comes after the outcome is set, and is checked below without running the event
    // loop. It has to get the stored outcome directly, since nothing will resume it later.
    TaskProbe<QString> late(awaitInto(completion, order, QStringLiteral("late")));

    EXPECT_TRUE(completion.isCompleted());
    for (const auto* probe : {&early[0], &early[1], &early[2], &late}) {
        ASSERT_TRUE(probe->isDone());
        if (GetParam().fails) {
            EXPECT_TRUE(probe->failedWith<FormatError>());
            EXPECT_EQ(probe->failureText(), QStringLiteral("broken"));
        } else {
            EXPECT_EQ(probe->value(), QStringLiteral("value"));
        }
    }
    // Looked at for the value case alone, because a failed await throws before its name is
    // recorded.
    if (!GetParam().fails) {
        EXPECT_EQ(order, (QStringList{"a", "b", "c", "late"}));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SharedCompletionOutcomeTest,
                         ::testing::Values(OutcomeCase{"Value", false}, OutcomeCase{"Exception", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SharedCompletionTest, CompletesOnlyOnce)
{
    SharedCompletion<int> completion;
    completion.complete(1);
    EXPECT_THROW(completion.complete(2), StateError);
    EXPECT_THROW(completion.fail(std::make_exception_ptr(std::runtime_error("late"))), StateError);
    // The lambda takes the completion as a parameter and captures nothing. Parameters are moved or
    // copied into the coroutine frame, while captures would be lost with the temporary closure.
    TaskProbe<int> probe([](SharedCompletion<int> c) -> QCoro::Task<int> { co_return co_await c; }(completion));
    // The refused second outcomes must leave the first value in place.
    EXPECT_EQ(probe.value(), 1);
}

TEST(SharedCompletionTest, VoidCompletionResumesItsAwaiters)
{
    SharedCompletion<void> completion;
    int resumed = 0;
    auto wait = [&resumed](SharedCompletion<void> c) -> QCoro::Task<void> {
        co_await c;
        ++resumed;
    };
    TaskProbe<void> first(wait(completion));
    TaskProbe<void> second(wait(completion));
    EXPECT_EQ(resumed, 0);
    completion.complete();
    // Both awaiters have run by the time complete() returns, with no event loop in between. Code
    // that calls complete() must therefore expect its awaiters to run inside that call.
    EXPECT_EQ(resumed, 2);
    EXPECT_THROW(completion.complete(), StateError);
}

TEST(SharedCompletionTest, AnAwaiterMayDropTheLastCopyWhileOthersAreResumed)
{
    std::optional<SharedCompletion<QString>> owner{std::in_place};
    QStringList order;
    // This coroutine waits first and clears the owner as soon as it resumes, while the other
    // awaiter may still be waiting for its turn. Going through the remaining awaiters must not
    // depend on the owner's copy. The local copy keeps the state reachable during the wait itself.
    TaskProbe<void> dropping([](std::optional<SharedCompletion<QString>>& held) -> QCoro::Task<void> {
        const SharedCompletion<QString> local = *held;
        co_await local;
        held.reset();
    }(owner));
    TaskProbe<QString> other(awaitInto(*owner, order, QStringLiteral("other")));
    // Completed through a copy, so that only awaiters hold the state once the owner is dropped.
    SharedCompletion<QString> completer = *owner;
    completer.complete(QStringLiteral("done"));
    EXPECT_FALSE(owner.has_value());
    EXPECT_EQ(other.value(), QStringLiteral("done"));
}

TEST(SharedTaskTest, AwaitsTheTaskOnceForEveryAwaiter)
{
    VirtualClock clock;
    int runs = 0;
    auto operation = [&]() -> QCoro::Task<int> {
        ++runs;
        co_await clock.delay(10ms);
        co_return 42;
    };
    // The operation is called once, here, and its task is handed over. The awaiters below receive
    // copies of the completion, so runs stays at 1 however many there are.
    const SharedCompletion<int> shared = share(operation());
    auto wait = [](SharedCompletion<int> c) -> QCoro::Task<int> { co_return co_await c; };
    TaskProbe<int> first(wait(shared));
    TaskProbe<int> second(wait(shared));
    clock.advance(10ms);
    // Starts to wait after the task has ended and still gets 42 from the stored outcome.
    TaskProbe<int> third(wait(shared));
    EXPECT_EQ(runs, 1);
    for (const auto* probe : {&first, &second, &third})
        EXPECT_EQ(probe->value(), 42);
}

TEST(SharedTaskTest, SharesTheTasksException)
{
    VirtualClock clock;
    auto failing = [&]() -> QCoro::Task<void> {
        co_await clock.delay(1ms);
        throw ArgumentError(QStringLiteral("voiceId"), QStringLiteral("unknown"));
    };
    // The first awaiter is waiting when the task throws, the second arrives afterwards. Both must
    // see the original exception type, not a general failure.
    const SharedCompletion<void> shared = share(failing());
    auto wait = [](SharedCompletion<void> c) -> QCoro::Task<void> { co_await c; };
    TaskProbe<void> first(wait(shared));
    clock.advance(1ms);
    TaskProbe<void> second(wait(shared));
    EXPECT_TRUE(first.failedWith<ArgumentError>());
    EXPECT_TRUE(second.failedWith<ArgumentError>());
}

} // namespace
} // namespace kelmora::test
