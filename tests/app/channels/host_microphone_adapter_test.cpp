/*
 * Drives the microphone adapter through a fake host, with start and stop as method calls on one
 * channel and levels as events on another. Events reach the adapter through the messenger and come
 * out as signals, which the fixture collects as readings or failure texts. The tests compare these
 * lists with the host's recorded calls and its listening state. A capture has to be started before
 * its events count, and it ends with stop, a refused start or the end of the adapter.
 */
#include "app/channels/contracts/external_capability_failure.h"
#include "app/channels/host_microphone_adapter.h"
#include "engine/messenger.h"
#include "tests/support/failure_of.h"
#include "tests/support/fake_host.h"
#include "tests/support/pending_events.h"
#include "tests/support/qt_printers.h"
#include "tests/support/task_probe.h"

#include <gtest/gtest.h>

#include <limits>

namespace kelmora::test {
namespace {

using engine::ChannelValue;

const QString methods = QStringLiteral("kelmora/microphone");
const QString levels = QStringLiteral("kelmora/microphone/levels");

// Builds the whole expected window, with zeros in front and the newest level last. For {0.4, 0.1}
// that is sampleCount - 2 zeros, then 0.4 and 0.1. The list must not be longer than sampleCount,
// or the computed size would be negative.
QList<double> windowEndingWith(QList<double> last)
{
    QList<double> window(MicrophoneReading::sampleCount - last.size(), 0.0);
    window.append(last);
    return window;
}

class HostMicrophoneAdapterTest : public ::testing::Test {
protected:
    HostMicrophoneAdapterTest()
    {
        host.serveEvents(levels);
        // Both methods succeed by default. A test that needs a refusal scripts the same method
        // again, which replaces this answer.
        host.answer(methods, QStringLiteral("start"));
        host.answer(methods, QStringLiteral("stop"));
        QObject::connect(&adapter, &Microphone::readingChanged,
                         [this](const MicrophoneReading& reading) { readings.append(reading); });
        // The error arrives as an exception pointer, so it is rethrown to make it the current
        // exception, and the description has to be taken inside the catch block.
        QObject::connect(&adapter, &Microphone::readingFailed, [this](std::exception_ptr error) {
            try {
                std::rethrow_exception(error);
            } catch (...) {
                failures.append(describeCurrentException());
            }
        });
    }

    void level(ChannelValue event)
    {
        // Pending events run right after the push, so the lists are up to date when the caller
        // checks them.
        host.pushEvent(levels, event);
        runPendingEvents();
    }

    // Declaration order matters, since the host and the adapter are constructed from the
    // messenger.
    engine::Messenger messenger;
    FakeHost host{messenger};
    HostMicrophoneAdapter adapter{messenger};
    QList<MicrophoneReading> readings;
    QStringList failures;
};

TEST_F(HostMicrophoneAdapterTest, EachLevelSlidesTheWindowAndThePeakOnlyRises)
{
    runCoroutine(adapter.start());
    level(ChannelValue{{"level", 0.4}, {"peak", 0.4}});
    level(ChannelValue{{"level", 0.1}, {"peak", 0.4}});
    // The level 1.7 is clamped to 1.0. The reported peak of -0.2 cannot pull the peak down from
    // 0.4, and the clamped level lifts it to 1.0.
    level(ChannelValue{{"level", 1.7}, {"peak", -0.2}});
    ASSERT_EQ(readings.size(), 3);
    EXPECT_EQ(readings[0], MicrophoneReading(windowEndingWith({0.4}), 0.4));
    EXPECT_EQ(readings[1], MicrophoneReading(windowEndingWith({0.4, 0.1}), 0.4));
    EXPECT_EQ(readings[2], MicrophoneReading(windowEndingWith({0.4, 0.1, 1.0}), 1.0));
    EXPECT_EQ(host.methods(methods), QStringList{QStringLiteral("start")});
}

TEST_F(HostMicrophoneAdapterTest, MalformedLevelsAreErrorsOnTheOutputAndCaptureGoesOn)
{
    runCoroutine(adapter.start());
    level(ChannelValue{{"level", 0.5}, {"peak", 0.5}});
    // Five malformed events sit between two valid ones. A missing value or one of the wrong type
    // gives the same message as infinity or NaN.
    level(ChannelValue("loud"));
    level(ChannelValue{{"level", 0.5}, {"peak", "high"}});
    level(ChannelValue{{"peak", 0.5}});
    level(ChannelValue{{"level", std::numeric_limits<double>::infinity()}, {"peak", 0.5}});
    level(ChannelValue{{"level", std::numeric_limits<double>::quiet_NaN()}, {"peak", 0.5}});
    level(ChannelValue{{"level", 0.25}, {"peak", 0.5}});
    EXPECT_EQ(failures,
              (QStringList{QStringLiteral("Native audio event must be a map."),
                           QStringLiteral("Native audio value peak must be finite."),
                           QStringLiteral("Native audio value level must be finite."),
                           QStringLiteral("Native audio value level must be finite."),
                           QStringLiteral("Native audio value level must be finite.")}));
    ASSERT_EQ(readings.size(), 2);
    // 0.5 and 0.25 are neighbours in the window, so no rejected event added a sample, not even the
    // one with a valid level and a bad peak.
    EXPECT_EQ(readings[1], MicrophoneReading(windowEndingWith({0.5, 0.25}), 0.5));
}

TEST_F(HostMicrophoneAdapterTest, SecondStartIsAStateErrorWithoutAHostCall)
{
    runCoroutine(adapter.start());
    // Forgets the first start, so that the empty list below proves the second one failed before
    // reaching the host.
    host.clearCalls();
    const auto failure = failureOf<StateError>(adapter.start());
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message(), QStringLiteral("Microphone is already active."));
    EXPECT_TRUE(host.calls().isEmpty());
}

TEST_F(HostMicrophoneAdapterTest, RefusedStartLeavesNothingBehind)
{
    host.answerError(methods, QStringLiteral("start"), QStringLiteral("audio_input_busy"));
    const auto failure = failureOf<ExternalCapabilityFailure>(adapter.start());
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->hasCode(QStringLiteral("audio_input_busy")));
    EXPECT_FALSE(adapter.isActive());
    EXPECT_FALSE(host.isListening(levels));
}

TEST_F(HostMicrophoneAdapterTest, StopWithoutStartMakesNoHostCallAndEventsAfterStopAreIgnored)
{
    // Stopping while idle completes quietly instead of failing.
    runCoroutine(adapter.stop());
    EXPECT_TRUE(host.calls().isEmpty());

    runCoroutine(adapter.start());
    runCoroutine(adapter.stop());
    EXPECT_FALSE(host.isListening(levels));
    level(ChannelValue{{"level", 0.5}, {"peak", 0.5}});
    EXPECT_TRUE(readings.isEmpty());
}

TEST_F(HostMicrophoneAdapterTest, FailedStopStillEndsTheCapture)
{
    runCoroutine(adapter.start());
    // The capture has to end even though the host refuses, or the adapter would stay active and
    // reject the next start.
    host.answerError(methods, QStringLiteral("stop"), QStringLiteral("microphone_native_error.x.1"));
    EXPECT_TRUE(failureOf<ExternalCapabilityFailure>(adapter.stop()));
    EXPECT_FALSE(adapter.isActive());
    EXPECT_FALSE(host.isListening(levels));
}

TEST_F(HostMicrophoneAdapterTest, EveryStartBeginsFromSilence)
{
    runCoroutine(adapter.start());
    level(ChannelValue{{"level", 0.9}, {"peak", 0.9}});
    runCoroutine(adapter.stop());
    runCoroutine(adapter.start());
    level(ChannelValue{{"level", 0.2}, {"peak", 0.2}});
    // Neither the 0.9 sample nor the 0.9 peak of the first capture survives, so both the window
    // and the peak are reset between captures.
    EXPECT_EQ(readings.last(), MicrophoneReading(windowEndingWith({0.2}), 0.2));
}

} // namespace
} // namespace kelmora::test

namespace kelmora::test {
namespace {

// Builds its objects by hand because the adapter has to be destroyed while the messenger and the
// host live on.
TEST(HostMicrophoneAdapterShutdown, AStartPendingWhenTheAdapterGoesAwayEndsWithoutTouchingIt)
{
    engine::Messenger messenger;
    FakeHost host{messenger};
    host.serveEvents(levels);
    host.answer(methods, QStringLiteral("start"));
    // Keeps the start unanswered until release, so the coroutine is still waiting when the adapter
    // goes.
    host.hold(methods, QStringLiteral("start"));
    auto adapter = std::make_unique<HostMicrophoneAdapter>(messenger);
    TaskProbe<void> starting(adapter->start());
    runPendingEvents();
    adapter.reset();
    // The waiting start fails as soon as the adapter is destroyed, without needing the host's
    // answer.
    EXPECT_TRUE(starting.failedWith<CaptureEnded>());
    // The late success now arrives with no adapter left. It must not resume code that uses the
    // destroyed object or begin listening again.
    host.release(methods, QStringLiteral("start"));
    runPendingEvents();
    EXPECT_FALSE(host.isListening(levels));
}

} // namespace
} // namespace kelmora::test
