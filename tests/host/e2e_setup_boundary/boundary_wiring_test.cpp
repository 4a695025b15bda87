/*
 * Checks, through calls on the method channels, which handler an automated run puts behind them
 * for a given profile. Each test installs a profile with the shared fixture and tells the possible
 * handlers apart by their answers. Time is virtual, so the stop that replays is driven by hand:
 * run the pending events, advance the clock, and look for the answer.
 */
#include "base/detached_task.h"
#include "tests/host/e2e_setup_boundary/e2e_boundary_fixture.h"

namespace kelmora::host {
namespace {

using namespace kelmora::test;

namespace speech = channels::speech_recognition;
using namespace std::chrono_literals;

class BoundaryWiringTest : public E2EBoundaryTest { };

TEST_F(BoundaryWiringTest, TheLiveProfileIsServedByTheRealBridgeAndTheScriptedOnesByTheTwin)
{
    // The real bridge checks the start's dialect, which the twin ignores.
    installProfile(QStringLiteral("speech-stop-transient-live-once"));
    EXPECT_EQ(callError(speech::channel, speech::start).code(), SpeechRecognitionBridge::invalidDialectCode);

    // The old delegate goes first, because installing again would build the new one while the old
    // one still exists.
    delegate.reset();
    installProfile(QStringLiteral("speech-mismatch"));
    EXPECT_EQ(call(speech::channel, speech::start), engine::ChannelValue{});
}

TEST_F(BoundaryWiringTest, AnAutomatedRunGetsTheFixedWindowUnlessForegroundIsAsked)
{
    const QString diagnostics = channels::diagnostics::channel;
    installProfile(QStringLiteral("speech-empty"));
    EXPECT_EQ(call(diagnostics, channels::diagnostics::windowPresentationMode), "fixed");
    EXPECT_EQ(call(diagnostics, channels::diagnostics::e2eAccessibilityMode), false);

    delegate.reset();
    installProfile(QStringLiteral("speech-empty"), {QStringLiteral("--presentation=foreground")});
    EXPECT_EQ(call(diagnostics, channels::diagnostics::windowPresentationMode), "fill");
}

TEST_F(BoundaryWiringTest, TheStopReplaysOfTheControlledBridgeRunOnTheScriptedRunner)
{
    installProfile(QStringLiteral("speech-stop-transient-once"));
    EXPECT_EQ(call(speech::channel, speech::start), engine::ChannelValue{});
    std::optional<engine::ChannelValue> answer;
    const engine::MethodChannel library(messenger, speech::channel);
    // The coroutine uses answer and library by reference, so both are declared before it and
    // outlive the loop.
    auto stop = [&]() -> QCoro::Task<void> { answer = co_await library.invoke(speech::stop); };
    runDetached(stop, QStringLiteral("test.stop"));
    // At most 40 steps of 250 ms give the replays 10 virtual seconds; the loop ends early once the
    // answer is there.
    for (int step = 0; step < 40 && !answer; ++step) {
        runPendingEvents();
        platform.clock->advance(250ms);
    }
    runPendingEvents();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->value("transcript"), "Hello, I want to practice English today.");
    EXPECT_TRUE(answer->contains("retryAttempts")) << "attempt 1 failed and a replay gave the transcript";
}

} // namespace
} // namespace kelmora::host
