#include "engine/event_channel.h"
#include "engine/method_channel.h"
#include "tests/support/call_outcome.h"
#include "tests/support/fake_host.h"
#include "tests/support/pending_events.h"
#include "tests/support/qt_printers.h"
#include "tests/support/run_coroutine.h"

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

using engine::ChannelError;
using engine::ChannelList;
using engine::ChannelValue;
using engine::MethodOutcome;

const QString diagnostics = QStringLiteral("kelmora/diagnostics");
const QString levels = QStringLiteral("kelmora/microphone/levels");

class FakeHostTest : public ::testing::Test {
protected:
    // Must come first, since the fake host and the library channel are both constructed from it.
    engine::Messenger messenger;
    FakeHost host{messenger};
    engine::MethodChannel library{messenger, diagnostics};
};

struct ScriptCase {
    const char* method;
    MethodOutcome outcome;
};

TEST_F(FakeHostTest, AnswersEachMethodAsScriptedAndLogsEveryCall)
{
    host.answer(diagnostics, QStringLiteral("windowPresentationMode"), "fixed");
    host.answerError(diagnostics, QStringLiteral("persistentDataMode"), QStringLiteral("persistent-data-mode"));
    host.answerNotImplemented(diagnostics, QStringLiteral("e2eAccessibilityMode"));
    // This answer is computed from the call itself: the loop below sends request_id 3, so the
    // reply is true.
    host.answerWith(diagnostics, QStringLiteral("captureCurrentReady"),
                    [](const engine::MethodCall& call, const engine::MethodReply& reply) {
                        reply.success(call.arguments.value(QStringLiteral("request_id")) == ChannelValue(3));
                    });

    // Nothing was set up for "unscripted". Its channel is served because other methods on it have
    // scripts, so the call is answered as not implemented instead of failing for want of a
    // handler.
    const ScriptCase cases[] = {
        {"windowPresentationMode", MethodOutcome::success("fixed")},
        {"persistentDataMode", MethodOutcome::error(ChannelError(QStringLiteral("persistent-data-mode")))},
        {"e2eAccessibilityMode", MethodOutcome::notImplemented()},
        {"unscripted", MethodOutcome::notImplemented()},
        {"captureCurrentReady", MethodOutcome::success(true)},
    };
    for (const ScriptCase& c : cases) {
        // Adds the method name to a failure, which would otherwise not tell which pass of the loop
        // it came from.
        SCOPED_TRACE(c.method);
        QCoro::Task<ChannelValue> call = library.invoke(QString::fromUtf8(c.method), ChannelValue{{"request_id", 3}});
        // Even a scripted answer is not there at once; it takes a turn of the event loop.
        EXPECT_FALSE(call.isReady());
        EXPECT_EQ(callOutcome(std::move(call)), c.outcome);
    }

    EXPECT_EQ(host.methods(diagnostics),
              (QStringList{"windowPresentationMode", "persistentDataMode", "e2eAccessibilityMode", "unscripted",
                           "captureCurrentReady"}));
    // The log keeps the arguments too, not just the channel and method.
    EXPECT_EQ(host.calls().first(),
              (FakeHost::Call{diagnostics, QStringLiteral("windowPresentationMode"), ChannelValue{{"request_id", 3}}}));
}

TEST_F(FakeHostTest, ServesOnlyTheChannelsItWasToldAbout)
{
    engine::MethodChannel other(messenger, QStringLiteral("kelmora/app_version"));
    // No script names this channel, so nothing handles it and the call throws, unlike an unknown
    // method on a served channel.
    EXPECT_THROW(runCoroutine(other.invoke(QStringLiteral("appVersion"))), engine::MissingChannelHandler);

    host.answer(diagnostics, QStringLiteral("windowPresentationMode"), "fill");
    host.stopServing(diagnostics);
    EXPECT_THROW(runCoroutine(library.invoke(QStringLiteral("windowPresentationMode"))), engine::MissingChannelHandler);
    // Neither call reached the fake host, so neither was logged.
    EXPECT_TRUE(host.calls().isEmpty());
}

TEST_F(FakeHostTest, HeldCallsWaitForTheirReleaseAndAnswerWithTheScriptOfThen)
{
    host.answer(diagnostics, QStringLiteral("captureCurrentBridgeReady"), false);
    // Holding takes precedence over the answer already scripted, which stays unused until the
    // release.
    host.hold(diagnostics, QStringLiteral("captureCurrentBridgeReady"));
    QCoro::Task<ChannelValue> first = library.invoke(QStringLiteral("captureCurrentBridgeReady"));
    QCoro::Task<ChannelValue> second = library.invoke(QStringLiteral("captureCurrentBridgeReady"));
    runPendingEvents();
    EXPECT_FALSE(first.isReady());
    EXPECT_EQ(host.heldCount(diagnostics, QStringLiteral("captureCurrentBridgeReady")), 2);
    // Held calls are logged on arrival, not on release, so the count is still 2 at the end.
    EXPECT_EQ(host.calls().size(), 2);

    // The script changes while both calls wait. They are answered from the script in force at
    // release, so both give true and not the earlier false.
    host.answer(diagnostics, QStringLiteral("captureCurrentBridgeReady"), true);
    host.release(diagnostics, QStringLiteral("captureCurrentBridgeReady"));
    EXPECT_EQ(runCoroutine(std::move(first)), ChannelValue(true));
    EXPECT_EQ(runCoroutine(std::move(second)), ChannelValue(true));
    EXPECT_EQ(host.heldCount(diagnostics, QStringLiteral("captureCurrentBridgeReady")), 0);
    EXPECT_EQ(host.calls().size(), 2);
}

TEST_F(FakeHostTest, AHeldCallThatIsNeverReleasedIsNeverAnswered)
{
    host.hold(diagnostics, QStringLiteral("stop"));
    QCoro::Task<ChannelValue> call = library.invoke(QStringLiteral("stop"));
    runPendingEvents();
    EXPECT_FALSE(call.isReady());
}

TEST_F(FakeHostTest, EventStreamsSeeListenAndCancelAndDropWhatNobodyHears)
{
    host.serveEvents(levels);
    // Nobody is listening yet, so this event is dropped and not kept for a later listener.
    host.pushEvent(levels, "before listening");
    engine::EventChannel channel(messenger, levels);
    ChannelList events;
    QList<ChannelError> errors;
    int dones = 0;
    const auto subscription
        = channel.listen([&](const ChannelValue& event) { events.append(event); },
                         [&](const ChannelError& error) { errors.append(error); }, [&] { ++dones; });
    runPendingEvents();
    EXPECT_TRUE(host.isListening(levels));
    EXPECT_EQ(host.listenCount(levels), 1);

    host.pushEvent(levels, ChannelValue{{"level", 0.25}, {"peak", 0.5}});
    // An error does not end the stream: the cancel that follows still reaches the host and is
    // counted.
    host.pushError(levels, QStringLiteral("microphone_device_unavailable"));
    runPendingEvents();
    runCoroutine(subscription->cancel());
    host.pushEvent(levels, "after cancelling");
    runPendingEvents();

    EXPECT_EQ(events, (ChannelList{ChannelValue{{"level", 0.25}, {"peak", 0.5}}}));
    EXPECT_EQ(errors, (QList<ChannelError>{ChannelError(QStringLiteral("microphone_device_unavailable"))}));
    EXPECT_EQ(host.cancelCount(levels), 1);
    EXPECT_FALSE(host.isListening(levels));

    // Events and errors have no callback here, as this listening just waits for the end. The
    // listen count adds up over the whole test, so it reaches 2, while dones was still 0 after the
    // cancel.
    const auto again = channel.listen({}, {}, [&] { ++dones; });
    runPendingEvents();
    host.endStream(levels);
    runPendingEvents();
    EXPECT_EQ(dones, 1);
    EXPECT_EQ(host.listenCount(levels), 2);
}

TEST_F(FakeHostTest, CallsTheLibrarysOwnHandlers)
{
    // With no handler on the library side the host gets a not-implemented outcome, whereas the
    // library gets an exception in the opposite case.
    EXPECT_TRUE(runCoroutine(host.callLibrary(diagnostics, QStringLiteral("captureCurrent"))).isNotImplemented());

    // The call is taken by value so that the coroutine keeps its own copy of the arguments.
    library.setHandler([](engine::MethodCall call) -> QCoro::Task<ChannelValue> {
        co_return call.arguments.value(QStringLiteral("request_id"));
    });
    const MethodOutcome outcome = runCoroutine(
        host.callLibrary(diagnostics, QStringLiteral("captureCurrent"), ChannelValue{{"request_id", 9}}));
    EXPECT_TRUE(outcome.isSuccess());
    EXPECT_EQ(outcome.value(), ChannelValue(9));
}

} // namespace
} // namespace kelmora::test
