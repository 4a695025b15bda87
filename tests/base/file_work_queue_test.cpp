/*
 * Checks how file work is scheduled by path: away from the calling thread, one at a time and in
 * call order for the same file, side by side for different files. The tests start work with
 * runFileWork and wait for it through QCoro::waitFor, which runs an event loop until the task
 * ends.
 */
#include "base/errors.h"
#include "base/file_work_queue.h"
#include "tests/support/file_test_folder.h"

#include <QCoro/QCoroTask>
#include <QMutex>
#include <QSemaphore>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace kelmora::test {
namespace {

using namespace std::chrono_literals;

TEST(FileWorkQueueTest, RunsOffTheUiThread)
{
    QThread* workThread = nullptr;
    QCoro::waitFor(runFileWork(QStringLiteral("/tmp/any"), [&] { workThread = QThread::currentThread(); }));
    ASSERT_NE(workThread, nullptr);
    EXPECT_NE(workThread, QThread::currentThread());
}

TEST(FileWorkQueueTest, WorkOnOneFileNeverOverlapsAndKeepsCallOrder)
{
    QMutex mutex;
    QStringList events;
    // Called from the work itself, off the test's thread, so the list needs the lock if two pieces
    // ever overlap.
    auto record = [&](const QString& event) {
        const QMutexLocker lock(&mutex);
        events.append(event);
    };
    std::vector<QCoro::Task<void>> tasks;
    for (int index = 0; index < 5; ++index) {
        // The same file under two spellings of its path.
        const QString path = index % 2 ? QStringLiteral("/tmp/kelmora-x/../same") : QStringLiteral("/tmp/same");
        // A QCoro task starts when it is called, so the work is handed over before the first await
        // below. The index is copied because the loop variable has moved on by the time the work
        // runs.
        tasks.push_back(runFileWork(path, [&record, index] {
            record(QStringLiteral("start %1").arg(index));
            // The pause gives another piece of work time to start inside this one if nothing holds
            // it back.
            std::this_thread::sleep_for(2ms);
            record(QStringLiteral("end %1").arg(index));
        }));
    }
    QCoro::waitFor([&]() -> QCoro::Task<void> {
        for (auto& task : tasks)
            co_await task;
    }());

    QStringList expected;
    for (int index = 0; index < 5; ++index)
        expected << QStringLiteral("start %1").arg(index) << QStringLiteral("end %1").arg(index);
    EXPECT_EQ(events, expected);
}

TEST(FileWorkQueueTest, WorkOnDifferentFilesOverlaps)
{
    QSemaphore released;
    bool firstSawSecond = false;
    // This work can succeed only while the second one runs beside it. If the two ran in turn, the
    // wait would give up after 10 seconds and return false instead of hanging.
    auto first = runFileWork(QStringLiteral("/tmp/first"), [&] { firstSawSecond = released.tryAcquire(1, 10000); });
    auto second = runFileWork(QStringLiteral("/tmp/second"), [&] { released.release(); });
    QCoro::waitFor([&]() -> QCoro::Task<void> {
        co_await first;
        co_await second;
    }());
    EXPECT_TRUE(firstSawSecond);
}

TEST(FileWorkQueueTest, AFailureReachesOnlyItsCallerWithItsType)
{
    const QString path = QStringLiteral("/tmp/failing");
    QStringList outcomes;
    auto run = [&](std::function<void()> work) -> QCoro::Task<void> {
        try {
            co_await runFileWork(path, std::move(work));
            outcomes.append(QStringLiteral("ok"));
        } catch (const FormatError& error) {
            outcomes.append(error.message());
        }
    };
    auto first = run([] {});
    auto second = run([] { throw FormatError(QStringLiteral("bad")); });
    auto third = run([] {});
    QCoro::waitFor([&]() -> QCoro::Task<void> {
        co_await first;
        co_await second;
        co_await third;
    }());
    EXPECT_EQ(outcomes, (QStringList{"ok", "bad", "ok"}));
}

} // namespace
} // namespace kelmora::test
