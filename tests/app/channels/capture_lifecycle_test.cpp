/*
 * Drives a CaptureLifecycle against a fake host, from start through level events to finish, and
 * checks what is left after each outcome. The fixture wires the lifecycle to a method channel for
 * start and stop and to an event channel for levels, and its callbacks record resets, levels and
 * error texts for the tests to compare. The tests watch two things above all: whether the
 * lifecycle calls itself active and whether the host still has a listener. Both must be false
 * again after a refused start and after a finish, whether that finish succeeded or failed.
 */
#include "app/channels/capture_lifecycle.h"
#include "app/channels/contracts/external_capability_failure.h"
#include "engine/event_channel.h"
#include "engine/messenger.h"
#include "engine/method_channel.h"
#include "tests/support/failure_of.h"
#include "tests/support/fake_host.h"
#include "tests/support/pending_events.h"
#include "tests/support/qt_printers.h"
#include "tests/support/task_probe.h"

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

using engine::ChannelValue;

const QString methods = QStringLiteral("kelmora/microphone");
const QString events = QStringLiteral("kelmora/microphone/levels");

class CaptureLifecycleTest : public ::testing::Test {
protected:
    CaptureLifecycleTest()
    {
        // Default answers let start and stop succeed; a test that needs another outcome replaces
        // the answer before it makes the call.
        host.serveEvents(events);
        host.answer(methods, QStringLiteral("start"));
        host.answer(methods, QStringLiteral("stop"));
    }

    void start()
    {
        // The reset callback only counts, so a test can tell whether a start got as far as
        // resetting its owner's state.
        runCoroutine(lifecycle.start([this] { ++resets; }, QStringLiteral("start")));
    }

    engine::Messenger messenger;
    FakeHost host{messenger};
    engine::MethodChannel methodChannel{messenger, methods};
    engine::EventChannel eventChannel{messenger, events};
    QList<double> levels;
    QStringList errors;
    int resets = 0;
    // Declared last because it is built from both channels and its callbacks write to levels and
    // errors. Members are destroyed in reverse order, so the lifecycle goes before everything it
    // refers to.
    CaptureLifecycle lifecycle{methodChannel, eventChannel, QStringLiteral("Microphone is already active."),
                               [this](const ChannelValue& event) {
                                   // Throwing is how this callback reports a bad event; the
                                   // lifecycle passes the exception on to the error callback
                                   // below.
                                   if (!event.isMap())
                                       throw FormatError(QStringLiteral("Native audio event must be a map."));
                                   levels.append(event.value(QStringLiteral("level")).toNumber());
                               },
                               [this](std::exception_ptr error) {
                                   try {
                                       std::rethrow_exception(error);
                                   } catch (...) {
                                       errors.append(describeCurrentException());
                                   }
                               }};
};

TEST_F(CaptureLifecycleTest, ListensBeforeTheHostStartsSoThatNoEarlyEventIsLost)
{
    bool listeningAtStart = false;
    // The script looks at the listener from inside the host's start call, which is the moment that
    // matters: the event is pushed before the reply, so a lifecycle that subscribed only after the
    // reply would miss the 0.25.
    host.answerWith(methods, QStringLiteral("start"), [&](const engine::MethodCall&, const engine::MethodReply& reply) {
        listeningAtStart = host.isListening(events);
        host.pushEvent(events, ChannelValue{{"level", 0.25}});
        reply.success();
    });
    start();
    runPendingEvents();
    EXPECT_TRUE(listeningAtStart);
    EXPECT_TRUE(lifecycle.isActive());
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(levels, QList<double>{0.25});
}

TEST_F(CaptureLifecycleTest, StartWhileActiveIsAStateErrorWithoutAChannelCall)
{
    start();
    // Drops the calls of the first start, so that an empty list below proves the second one did
    // not reach the host.
    host.clearCalls();
    const auto failure = failureOf<StateError>(lifecycle.start([this] { ++resets; }, QStringLiteral("start")));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message(), QStringLiteral("Microphone is already active."));
    EXPECT_TRUE(host.calls().isEmpty());
    // Still 1 from the first start: a refused second start must not reset the running capture.
    EXPECT_EQ(resets, 1);
}

TEST_F(CaptureLifecycleTest, RefusedStartLeavesNothingBehindAndAcceptsTheNextStart)
{
    host.answerError(methods, QStringLiteral("start"), QStringLiteral("microphone_permission_required"));
    const auto failure = failureOf<ExternalCapabilityFailure>(lifecycle.start([] {}, QStringLiteral("start")));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->code(), QStringLiteral("microphone_permission_required"));
    EXPECT_FALSE(lifecycle.isActive());
    EXPECT_FALSE(host.isListening(events));
    // The subscription is opened before the host is asked, so a refusal has to cancel it again.
    EXPECT_EQ(host.cancelCount(events), 1);

    host.answer(methods, QStringLiteral("start"));
    start();
    EXPECT_TRUE(lifecycle.isActive());
    // One listen belongs to the refused start and one to the accepted start.
    EXPECT_EQ(host.listenCount(events), 2);
}

TEST_F(CaptureLifecycleTest, MissingHandlerAtStartIsNotMappedButStillCleansUp)
{
    host.answerNotImplemented(methods, QStringLiteral("start"));
    // A missing handler keeps its own exception type instead of becoming an
    // ExternalCapabilityFailure, but the cleanup is the same as for a refusal.
    EXPECT_TRUE(failureOf<engine::MissingChannelHandler>(lifecycle.start([] {}, QStringLiteral("start"))));
    EXPECT_FALSE(lifecycle.isActive());
    EXPECT_FALSE(host.isListening(events));
}

TEST_F(CaptureLifecycleTest, MalformedEventsAndStreamErrorsGoToTheErrorOutput)
{
    start();
    // The good event stands between two bad ones to show that a malformed event does not end the
    // subscription. "loud" fails the map check, 0.5 is recorded, and the stream error arrives
    // already mapped to a capability failure.
    host.pushEvent(events, ChannelValue("loud"));
    host.pushEvent(events, ChannelValue{{"level", 0.5}});
    host.pushError(events, QStringLiteral("microphone_native_error.x.1"));
    runPendingEvents();
    EXPECT_EQ(levels, QList<double>{0.5});
    EXPECT_EQ(errors,
              (QStringList{QStringLiteral("Native audio event must be a map."),
                           QStringLiteral("ExternalCapabilityFailure(microphone_native_error.x.1)")}));
}

TEST_F(CaptureLifecycleTest, FinishEndsTheCaptureBeforeItAnswers)
{
    start();
    host.answer(methods, QStringLiteral("stop"), ChannelValue{{"peak", 0.75}});
    bool activeWhileReading = false;
    // The reader callback sees the stop answer while the lifecycle is still active; by the time
    // finish hands the answer to its caller, the capture has ended.
    const ChannelValue answer = runCoroutine(lifecycle.finish(
        QStringLiteral("stop"), [&](const ChannelValue&) { activeWhileReading = lifecycle.isActive(); }));
    EXPECT_EQ(answer, (ChannelValue{{"peak", 0.75}}));
    EXPECT_TRUE(activeWhileReading);
    EXPECT_FALSE(lifecycle.isActive());
    EXPECT_FALSE(host.isListening(events));
}

TEST_F(CaptureLifecycleTest, FailedFinishStillEndsTheCapture)
{
    start();
    // The capture must end even when stop is refused, or the next start would fail as already
    // active.
    host.answerError(methods, QStringLiteral("stop"), QStringLiteral("speech_recognition_cancelled"));
    const auto failure = failureOf<ExternalCapabilityFailure>(lifecycle.finish(QStringLiteral("stop")));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->code(), QStringLiteral("speech_recognition_cancelled"));
    EXPECT_FALSE(lifecycle.isActive());
    EXPECT_FALSE(host.isListening(events));
}

TEST_F(CaptureLifecycleTest, MalformedFinishAnswerIsAFormatErrorAfterTheCaptureEnded)
{
    start();
    // The exception comes from the reader and not from the channel, so it reaches the caller
    // unmapped, and the cleanup still has to run.
    EXPECT_TRUE(failureOf<FormatError>(lifecycle.finish(QStringLiteral("stop"), [](const ChannelValue&) {
        throw FormatError(QStringLiteral("Native speech event must be a map."));
    })));
    EXPECT_FALSE(lifecycle.isActive());
    EXPECT_FALSE(host.isListening(events));
}

TEST_F(CaptureLifecycleTest, FinishErrorsCanBeMappedOtherwise)
{
    start();
    host.answerError(methods, QStringLiteral("stop"), QStringLiteral("speech_native_error.d.1"), std::nullopt,
                     ChannelValue{{"attempt", 2}});
    // The empty second argument means no reader. The third replaces the usual mapping of channel
    // errors, so the caller gets the richer type with attempt 2 taken from the error's details.
    const auto failure = failureOf<SpeechRecognitionAttemptFailure>(
        lifecycle.finish(QStringLiteral("stop"), {}, [](const engine::ChannelError& error) {
            return std::make_exception_ptr(
                SpeechRecognitionAttemptFailure(error, error.details().value(QStringLiteral("attempt")).toInt(), {}));
        }));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->attempt(), 2);
    EXPECT_FALSE(lifecycle.isActive());
}

} // namespace
} // namespace kelmora::test

namespace kelmora::test {
namespace {

TEST_F(CaptureLifecycleTest, EndingACaptureReleasesItsUnansweredCalls)
{
    // The held reply keeps start suspended, which lets finish run while the first call is still
    // unanswered.
    host.hold(methods, QStringLiteral("start"));
    TaskProbe<void> starting(lifecycle.start([] {}, QStringLiteral("start")));
    runPendingEvents();
    ASSERT_FALSE(starting.isDone());
    runCoroutine(lifecycle.finish(QStringLiteral("stop")));
    // The waiting start ends with CaptureEnded; otherwise its caller would wait for a reply that
    // this capture no longer needs.
    EXPECT_TRUE(starting.failedWith<CaptureEnded>());
    EXPECT_FALSE(lifecycle.isActive());
    EXPECT_FALSE(host.isListening(events));
}

TEST_F(CaptureLifecycleTest, FinishWithoutACaptureIsAStateErrorWithoutAChannelCall)
{
    // Nothing was started in this test, so finish must refuse before it sends stop to the host.
    EXPECT_TRUE(failureOf<StateError>(lifecycle.finish(QStringLiteral("stop"))));
    EXPECT_TRUE(host.calls().isEmpty());
}

} // namespace
} // namespace kelmora::test
