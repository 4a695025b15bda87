/*
 * Checks where an exception goes when no caller is left to receive it: from a coroutine started
 * and let go, from a guarded callback or from a guarded Qt slot. Many of the tests install a sink
 * that turns an error into a line of context and message, then compare the lines. The sink is set
 * through a free function and would outlive its test, so the default is put back at the end. The
 * last tests cover the reporting itself, with no sink, with one that throws and with one that
 * replaces itself.
 */
#include "base/detached_task.h"
#include "base/errors.h"
#include "tests/support/qt_message_recorder.h"
#include "tests/support/virtual_clock.h"

#include <QObject>

#include <gtest/gtest.h>

#include <stdexcept>

namespace kelmora::test {
namespace {

using namespace std::chrono_literals;

// Records what reaches the sink while it lives; the default sink is back afterwards.
class SinkRecorder {
public:
    SinkRecorder()
    {
        // The sink captures this, so the recorder has to stay at one address for as long as the
        // sink is set.
        setDetachedErrorSink([this](std::exception_ptr error, const QString& context) {
            try {
                // The description is taken from the exception being handled, so the stored one has
                // to be thrown again and described inside the catch block.
                std::rethrow_exception(error);
            } catch (...) {
                records << context + QStringLiteral(": ") + describeCurrentException();
            }
        });
    }
    // A destructor's body runs before the members are destroyed, so the sink is gone before the
    // list it writes to.
    ~SinkRecorder() { setDetachedErrorSink({}); }

    QStringList records;
};

TEST(RunDetachedTest, SendsTheFailureOfATaskToTheSink)
{
    VirtualClock clock;
    SinkRecorder sink;
    // Kept in a variable because the coroutine reaches clock through the lambda object, which must
    // still exist when the first await begins and for any captures used later.
    auto failing = [&]() -> QCoro::Task<void> {
        co_await clock.delay(5ms);
        throw StateError(QStringLiteral("Session is disposed."));
    };
    runDetached(failing(), QStringLiteral("session.send"));
    auto succeeding = [&]() -> QCoro::Task<void> { co_await clock.delay(1ms); };
    runDetached(succeeding(), QStringLiteral("fine"));
    EXPECT_TRUE(sink.records.isEmpty());
    // The succeeding task ends at 1ms and reports nothing; the failing one ends at 5ms and gives
    // the single record.
    clock.advance(5ms);
    EXPECT_EQ(sink.records, QStringList{"session.send: Session is disposed."});
}

TEST(RunDetachedTest, KeepsACapturingOperationAliveUntilItEnds)
{
    VirtualClock clock;
    SinkRecorder sink;
    QString seen;
    const QString text = QStringLiteral("a captured text long enough to live on the heap");
    // The lambda is passed uncalled and is a temporary, gone at the end of this statement. The
    // captured text is read after the await, so it is there only if runDetached holds the
    // operation itself until its coroutine ends.
    runDetached(
        [&clock, &seen, text]() -> QCoro::Task<void> {
            co_await clock.delay(5ms);
            seen = text;
            throw std::runtime_error("after the await");
        },
        QStringLiteral("capturing"));
    clock.advance(5ms);
    EXPECT_EQ(seen, text);
    EXPECT_EQ(sink.records, QStringList{"capturing: after the await"});
}

TEST(IgnoringFailureTest, AwaitsTheTaskWholeAndDropsItsFailure)
{
    VirtualClock clock;
    SinkRecorder sink;
    QStringList steps;
    auto failing = [&]() -> QCoro::Task<void> {
        co_await clock.delay(5ms);
        steps << QStringLiteral("failed");
        throw StateError(QStringLiteral("Session is disposed."));
    };
    runDetached(
        [&]() -> QCoro::Task<void> {
            // The failure ends inside ignoringFailure, so this coroutine resumes normally and the
            // outer runDetached has nothing to report.
            co_await ignoringFailure(failing());
            steps << QStringLiteral("went on");
        },
        QStringLiteral("ignoring"));
    EXPECT_TRUE(steps.isEmpty()) << "the task is awaited, not dropped";
    clock.advance(5ms);
    EXPECT_EQ(steps, (QStringList{"failed", "went on"}));
    EXPECT_TRUE(sink.records.isEmpty());
}

// The string in recorded is the message alone; the test puts the context in front of it.
struct ThrownCase {
    const char* name;
    std::function<void()> thrower;
    QString recorded;
};

class GuardTest : public ::testing::TestWithParam<ThrownCase> { };

TEST_P(GuardTest, NoExceptionLeavesAGuardedCallback)
{
    SinkRecorder sink;
    EXPECT_NO_THROW(runGuarded(QStringLiteral("paint"), GetParam().thrower));
    EXPECT_EQ(sink.records, QStringList{QStringLiteral("paint: ") + GetParam().recorded});
}

// The last case throws an int, which carries no message, so the fallback text is expected.
INSTANTIATE_TEST_SUITE_P(
    Cases, GuardTest,
    ::testing::Values(ThrownCase{"OwnError", [] { throw FormatError(QStringLiteral("$.x must be a string")); },
                                 "$.x must be a string"},
                      ThrownCase{"StandardError", [] { throw std::out_of_range("index 3"); }, "index 3"},
                      ThrownCase{"Anything", [] { throw 7; }, "Unknown error"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GuardQtCallbackTest, PassesArgumentsAndCatchesWhatTheSlotThrows)
{
    SinkRecorder sink;
    QObject sender;
    QStringList names;
    // Qt does not support exceptions that leave a slot, hence the wrapper. A connection to a
    // callable without a context object is direct, so the slot has finished when setObjectName
    // returns.
    QObject::connect(&sender, &QObject::objectNameChanged,
                     guardQtCallback(QStringLiteral("slot"), [&](const QString& name) {
                         names << name;
                         if (name == QStringLiteral("bad"))
                             throw ArgumentError(QStringLiteral("name"), QStringLiteral("rejected"));
                     }));
    sender.setObjectName(QStringLiteral("good"));
    EXPECT_NO_THROW(sender.setObjectName(QStringLiteral("bad")));
    EXPECT_EQ(names, (QStringList{"good", "bad"}));
    EXPECT_EQ(sink.records, QStringList{"slot: Invalid argument (name): rejected"});
}

TEST(DetachedErrorSinkTest, WithoutASinkOrWithAFailingOneTheErrorIsLogged)
{
    const QtMessageRecorder warnings;
    reportDetachedError(std::make_exception_ptr(std::runtime_error("first")), QStringLiteral("default"));
    // The exception of a broken sink must not leave reportDetachedError. The log is expected to
    // hold both the error being reported and the sink's own.
    setDetachedErrorSink([](std::exception_ptr, const QString&) { throw std::runtime_error("sink broke"); });
    reportDetachedError(std::make_exception_ptr(std::runtime_error("second")), QStringLiteral("failing sink"));
    setDetachedErrorSink({});

    const QString log = QtMessageRecorder::messages.join(QLatin1Char('\n'));
    EXPECT_TRUE(log.contains(QStringLiteral("default"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("first")));
    EXPECT_TRUE(log.contains(QStringLiteral("second")));
    EXPECT_TRUE(log.contains(QStringLiteral("sink broke")));
}

TEST(DetachedErrorSinkTest, ASinkMayReplaceItselfWhileItRuns)
{
    QStringList seen;
    setDetachedErrorSink([&seen](std::exception_ptr, const QString& context) {
        seen << context;
        // This replaces the function that is running. The line after it still reads seen through
        // the old function's capture, so the old one has to stay alive until it returns.
        setDetachedErrorSink(
            [&seen](std::exception_ptr, const QString& next) { seen << QStringLiteral("next ") + next; });
        seen << QStringLiteral("still running");
    });
    reportDetachedError(std::make_exception_ptr(std::runtime_error("x")), QStringLiteral("one"));
    // The first report installed the replacement, so this one reaches only that.
    reportDetachedError(std::make_exception_ptr(std::runtime_error("x")), QStringLiteral("two"));
    setDetachedErrorSink({});
    EXPECT_EQ(seen, (QStringList{"one", "still running", "next two"}));
}

} // namespace
} // namespace kelmora::test
