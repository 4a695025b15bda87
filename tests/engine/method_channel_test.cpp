/*
 * Joins a host end and a library end to one Messenger under the same channel name and checks how
 * calls between them finish. Two table-driven suites pair a handler with the outcome its caller
 * must see, one for each direction. The other tests cover timing, copying of values, nesting
 * limits, damaged bytes, and channels or messengers destroyed while a call is open. Library calls
 * are coroutines driven by runCoroutine or callOutcome, while host calls report to a callback, so
 * those tests run pending events before they read the result.
 */
#include "engine/channel_codec.h"
#include "engine/host_method_channel.h"
#include "engine/method_channel.h"
#include "tests/support/call_outcome.h"
#include "tests/support/pending_events.h"
#include "tests/support/qt_printers.h"
#include "tests/support/run_coroutine.h"

#include <QTimer>
#include <qcoro/qcorotimer.h>

#include <gtest/gtest.h>

#include <stdexcept>

namespace kelmora::engine {
namespace {

using namespace kelmora::test;

const QString channelName = QStringLiteral("kelmora/test");

ChannelValue tooDeep()
{
    ChannelValue value;
    // Because of <= the loop runs maximumNesting + 1 times, each pass wrapping the value in one
    // more list. A limit of 3 would give four nested lists around an empty value.
    for (int level = 0; level <= maximumNesting; ++level)
        value = ChannelList{value};
    return value;
}

// Members are destroyed in reverse order, so the messenger outlives both channels built on it.
// Keep it declared first.
class MethodChannelTest : public ::testing::Test {
protected:
    Messenger messenger;
    HostMethodChannel host{messenger, channelName};
    MethodChannel library{messenger, channelName};
};

struct HostAnswerCase {
    const char* name;
    HostMethodChannel::Handler handler;
    MethodOutcome outcome;

    friend void PrintTo(const HostAnswerCase& c, std::ostream* out) { *out << c.name; }
};

class HostAnswerTest : public MethodChannelTest, public ::testing::WithParamInterface<HostAnswerCase> { };

TEST_P(HostAnswerTest, LibraryCallEndsAsTheHostAnswered)
{
    const auto& c = GetParam();
    host.setHandler(c.handler);
    // callOutcome folds a returned value, a channel error and a missing handler into one
    // MethodOutcome, so a single comparison serves every row.
    EXPECT_EQ(callOutcome(library.invoke(QStringLiteral("start"), ChannelValue{{"dialect", "us"}})), c.outcome);
}

// Has a code, a message and details, so the rows that answer or throw it use all three parts of an
// error.
const ChannelError busy(QStringLiteral("audio_input_busy"), QStringLiteral("Wejście audio jest zajęte."),
                        ChannelValue{{"attempt", 1}});

// A reply dropped without an answer ends as not implemented, the same as throwing
// MissingChannelHandler. A thrown ChannelError reaches the caller as it is, while the
// runtime_error becomes an error with channelHandlerFailedCode and the exception's text as its
// message. The last row copies the reply into a zero-delay timer, so its answer comes after the
// handler has returned.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostAnswerTest,
    ::testing::Values(
        HostAnswerCase{"EchoesArguments",
                       [](const MethodCall& call, MethodReply reply) {
                           // Sending the method name back beside the arguments shows that both
                           // reached the handler.
                           reply.success(ChannelList{call.method, call.arguments});
                       },
                       MethodOutcome::success(ChannelList{"start", ChannelValue{{"dialect", "us"}}})},
        HostAnswerCase{"AnswersNothing", [](const MethodCall&, MethodReply reply) { reply.success(); },
                       MethodOutcome::success({})},
        HostAnswerCase{"AnswersError", [](const MethodCall&, MethodReply reply) { reply.error(busy); },
                       MethodOutcome::error(busy)},
        HostAnswerCase{"AnswersBareCode",
                       [](const MethodCall&, MethodReply reply) { reply.error(QStringLiteral("invalid_language")); },
                       MethodOutcome::error(ChannelError(QStringLiteral("invalid_language")))},
        HostAnswerCase{"AnswersNotImplemented", [](const MethodCall&, MethodReply reply) { reply.notImplemented(); },
                       MethodOutcome::notImplemented()},
        HostAnswerCase{"DropsTheReply", [](const MethodCall&, MethodReply) {}, MethodOutcome::notImplemented()},
        HostAnswerCase{"ThrowsChannelError", [](const MethodCall&, MethodReply) { throw busy; },
                       MethodOutcome::error(busy)},
        HostAnswerCase{"ThrowsOtherFailure",
                       [](const MethodCall&, MethodReply) { throw std::runtime_error("bridge broke"); },
                       MethodOutcome::error(ChannelError(channelHandlerFailedCode, QStringLiteral("bridge broke")))},
        HostAnswerCase{
            "ThrowsMissingHandler",
            [](const MethodCall& call, MethodReply) { throw MissingChannelHandler(channelName, call.method); },
            MethodOutcome::notImplemented()},
        HostAnswerCase{"AnswersTwice",
                       [](const MethodCall&, MethodReply reply) {
                           // Only the first answer counts: the caller gets 1, and the error and
                           // the 2 after it have no effect.
                           reply.success(1);
                           reply.error(busy);
                           reply.success(2);
                       },
                       MethodOutcome::success(1)},
        HostAnswerCase{"ThrowsAfterAnswering",
                       [](const MethodCall&, MethodReply reply) {
                           reply.success(1);
                           // The call has been answered by now, so this exception must not replace
                           // the 1.
                           throw std::runtime_error("late");
                       },
                       MethodOutcome::success(1)},
        HostAnswerCase{
            "AnswersOnALaterTurn",
            [](const MethodCall&, MethodReply reply) { QTimer::singleShot(0, [reply] { reply.success(0.5); }); },
            MethodOutcome::success(0.5)}),
    [](const auto& info) { return std::string(info.param.name); });

// The uncarryable answer throws ArgumentError inside the handler, which is answered as a failure.
TEST_F(MethodChannelTest, AnUncarryableAnswerIsAnsweredAsAHandlerFailure)
{
    host.setHandler([](const MethodCall&, MethodReply reply) { reply.success(tooDeep()); });
    const MethodOutcome outcome = callOutcome(library.invoke(QStringLiteral("m")));
    // Stops the test here on failure, because the lines below dereference the error.
    ASSERT_TRUE(outcome.error());
    EXPECT_EQ(outcome.error()->code(), channelHandlerFailedCode);
    // Only the start of the text is compared, so the rest of the ArgumentError message may change
    // without breaking this test.
    EXPECT_TRUE(outcome.error()->message()->startsWith(QStringLiteral("Invalid argument (value)")));
}

TEST_F(MethodChannelTest, AChannelWithoutHandlerFailsEveryCall)
{
    MethodChannel nobody(messenger, QStringLiteral("kelmora/nobody"));
    try {
        runCoroutine(nobody.invoke(QStringLiteral("appVersion")));
        // Reached only if the call returns normally, which would otherwise let the test pass
        // without checking the exception.
        FAIL() << "answered";
    } catch (const MissingChannelHandler& missing) {
        EXPECT_EQ(missing.channel(), QStringLiteral("kelmora/nobody"));
        EXPECT_EQ(missing.method(), QStringLiteral("appVersion"));
    }

    host.setHandler([](const MethodCall&, MethodReply reply) { reply.success(); });
    // An empty handler takes away the one set just above, so calls fail as if none had ever been
    // set.
    host.setHandler({});
    EXPECT_THROW(runCoroutine(library.invoke(QStringLiteral("m"))), MissingChannelHandler);
}

TEST_F(MethodChannelTest, AnswersNeverArriveInsideTheCall)
{
    int delivered = 0;
    host.setHandler([&](const MethodCall&, MethodReply reply) {
        ++delivered;
        reply.success(true);
    });
    MethodChannel nobody(messenger, QStringLiteral("kelmora/nobody"));

    // Both calls are started but no events run yet. Neither the handler nor the failure for a
    // missing one may happen inside invoke, so a caller sees the same order of events however its
    // call ends.
    QCoro::Task<ChannelValue> answered = library.invoke(QStringLiteral("m"));
    QCoro::Task<ChannelValue> missing = nobody.invoke(QStringLiteral("m"));
    EXPECT_EQ(delivered, 0);
    EXPECT_FALSE(answered.isReady());
    EXPECT_FALSE(missing.isReady());

    // The task is moved in because a QCoro task cannot be copied. Running it lets the waiting call
    // finish.
    EXPECT_EQ(runCoroutine(std::move(answered)), ChannelValue(true));
    EXPECT_THROW(runCoroutine(std::move(missing)), MissingChannelHandler);
}

TEST_F(MethodChannelTest, ValuesCrossByCopy)
{
    MethodCall seen;
    host.setHandler([&](const MethodCall& call, MethodReply reply) {
        // Keeps the arguments beyond the handler's own run, so they can be compared after both the
        // sender's and the receiver's maps have changed.
        seen = call;
        reply.success(call.arguments);
    });
    ChannelMap sent{{"list", ChannelList{1, 2}}};
    QCoro::Task<ChannelValue> call = library.invoke(QStringLiteral("m"), sent);
    // Changes the caller's map after invoke but before the call is delivered. The handler must
    // still see the list of 1 and 2.
    sent.insert(QStringLiteral("list"), "changed after the call");

    ChannelMap received = runCoroutine(std::move(call)).toMap();
    // The answer is what the handler had when it answered, whatever the caller changed since.
    EXPECT_EQ(ChannelValue(received), (ChannelValue{{"list", ChannelList{1, 2}}}));
    // Changing the received answer must not reach the arguments that the handler kept in seen.
    received.insert(QStringLiteral("extra"), 1);

    EXPECT_EQ(seen.arguments, (ChannelValue{{"list", ChannelList{1, 2}}}));
}

TEST_F(MethodChannelTest, UncarryableArgumentsFailTheCallAndSendNothing)
{
    int delivered = 0;
    host.setHandler([&](const MethodCall&, MethodReply reply) {
        ++delivered;
        reply.success();
    });
    EXPECT_THROW(runCoroutine(library.invoke(QStringLiteral("m"), tooDeep())), ArgumentError);
    // The host side has no coroutine to carry the failure, so invoke itself throws.
    EXPECT_THROW(host.invoke(QStringLiteral("m"), tooDeep()), ArgumentError);
    // A message that had been sent would only be delivered now, so the count means nothing until
    // events have run.
    runPendingEvents();
    EXPECT_EQ(delivered, 0);
}

TEST_F(MethodChannelTest, ADamagedAnswerIsAFormatError)
{
    // Sets the handler on the messenger itself, which bypasses HostMethodChannel and its encoding
    // and lets raw bytes reach the library. The length is passed explicitly because the first byte
    // is zero and would end a plain C string.
    messenger.setHandler(Messenger::Side::host, channelName,
                         [](const QByteArray&, Messenger::Reply reply) { reply.send(QByteArray("\x00\x09", 2)); });
    EXPECT_THROW(runCoroutine(library.invoke(QStringLiteral("m"))), FormatError);
}

TEST_F(MethodChannelTest, AHeldAnswerReachesTheCallAfterItsChannelIsGone)
{
    std::optional<MethodReply> held;
    host.setHandler([&](const MethodCall&, MethodReply reply) { held = reply; });
    auto shortLived = std::make_unique<MethodChannel>(messenger, channelName);
    QCoro::Task<ChannelValue> call = shortLived->invoke(QStringLiteral("m"));
    // Delivers the call, so that the handler has stored its reply before the channel is destroyed.
    runPendingEvents();
    ASSERT_TRUE(held);
    // The call is still waiting when the channel that started it goes, so finishing it must not
    // depend on that object.
    shortLived.reset();

    held->success("late");
    EXPECT_EQ(runCoroutine(std::move(call)), ChannelValue("late"));
}

TEST_F(MethodChannelTest, NothingCrashesWhenTheMessengerGoesFirst)
{
    auto shortLived = std::make_unique<Messenger>();
    // Uses its own pair of channels, because the fixture's messenger always outlives the fixture's
    // channels.
    HostMethodChannel shortHost(*shortLived, channelName);
    MethodChannel shortLibrary(*shortLived, channelName);
    std::optional<MethodReply> held;
    shortHost.setHandler([&](const MethodCall&, MethodReply reply) { held = reply; });
    QCoro::Task<ChannelValue> heldCall = shortLibrary.invoke(QStringLiteral("m"));
    runPendingEvents();
    ASSERT_TRUE(held);
    // No events run between this call and the end of the messenger, so it is still queued, whereas
    // the first call has reached the handler and waits for the held reply.
    QCoro::Task<ChannelValue> queued = shortLibrary.invoke(QStringLiteral("m"));

    shortLived.reset();
    // From here the ends are used without their messenger: answering, dropping the reply, clearing
    // the handler and starting a host call must all pass quietly.
    held->success(1);
    held.reset();
    shortHost.setHandler({});
    shortHost.invoke(QStringLiteral("m"));
    runPendingEvents();

    // Calls pending when the messenger goes are never answered.
    EXPECT_FALSE(heldCall.isReady());
    EXPECT_FALSE(queued.isReady());
    // A new library call fails with StateError, unlike the two pending calls, which simply stay
    // open.
    EXPECT_THROW(runCoroutine(shortLibrary.invoke(QStringLiteral("m"))), StateError);
}

TEST_F(MethodChannelTest, AnAnswerToAHostChannelThatIsGoneGoesNowhere)
{
    library.setHandler([](MethodCall) -> QCoro::Task<ChannelValue> { co_return 1; });
    int answers = 0;
    auto shortHost = std::make_unique<HostMethodChannel>(messenger, channelName);
    shortHost->invoke(QStringLiteral("voicePreviewFinished"), ChannelValue{{"previewId", "p1"}},
                      [&](MethodOutcome) { ++answers; });
    // The channel goes before any events run, so an answer could only come after it. Its callback
    // must then not be called.
    shortHost.reset();
    runPendingEvents();
    EXPECT_EQ(answers, 0);
}

struct LibraryAnswerCase {
    const char* name;
    MethodChannel::Handler handler; // none: no library handler on the channel
    MethodOutcome outcome;

    friend void PrintTo(const LibraryAnswerCase& c, std::ostream* out) { *out << c.name; }
};

class LibraryAnswerTest : public MethodChannelTest, public ::testing::WithParamInterface<LibraryAnswerCase> { };

TEST_P(LibraryAnswerTest, HostCallEndsAsTheLibraryAnswered)
{
    const auto& c = GetParam();
    library.setHandler(c.handler);
    std::optional<MethodOutcome> outcome;
    host.invoke(QStringLiteral("captureCurrent"), ChannelValue{{"request_id", 7}},
                [&](MethodOutcome answered) { outcome = answered; });
    // The callback must not run inside invoke. The outcome appears only once events have run.
    EXPECT_FALSE(outcome);
    runPendingEvents();
    EXPECT_EQ(outcome, c.outcome);
}

QCoro::Task<ChannelValue> echo(MethodCall call)
{
    co_return call.arguments.value(QStringLiteral("request_id"));
}

QCoro::Task<ChannelValue> throwBusy(MethodCall)
{
    throw busy;
    // Never reached, but a co_return in the body is what makes this function a coroutine. Without
    // it the exception would leave the plain function call instead of being stored in the returned
    // task. The two functions below rely on the same thing.
    co_return {};
}

QCoro::Task<ChannelValue> throwOther(MethodCall)
{
    throw std::logic_error("capture failed");
    co_return {};
}

QCoro::Task<ChannelValue> throwMissing(MethodCall call)
{
    throw MissingChannelHandler(channelName, call.method);
    co_return {};
}

QCoro::Task<ChannelValue> waitThenAnswer(MethodCall)
{
    // Even a wait of zero goes through a timer, so the handler suspends and its answer comes on a
    // later turn of the event loop.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    co_return "after a wait";
}

// The rules match those for host handlers: a ChannelError passes through, another exception
// becomes channelHandlerFailedCode with its text, and a thrown MissingChannelHandler ends like
// having no handler. The first row returns the 7 that the test sends as request_id.
INSTANTIATE_TEST_SUITE_P(
    Cases, LibraryAnswerTest,
    ::testing::Values(LibraryAnswerCase{"ReturnsValue", echo, MethodOutcome::success(7)},
                      LibraryAnswerCase{"ThrowsChannelError", throwBusy, MethodOutcome::error(busy)},
                      LibraryAnswerCase{"ThrowsOtherFailure", throwOther,
                                        MethodOutcome::error(ChannelError(channelHandlerFailedCode,
                                                                          QStringLiteral("capture failed")))},
                      LibraryAnswerCase{"ThrowsMissingHandler", throwMissing, MethodOutcome::notImplemented()},
                      LibraryAnswerCase{"AwaitsBeforeAnswering", waitThenAnswer,
                                        MethodOutcome::success("after a wait")},
                      LibraryAnswerCase{"HasNoHandler", {}, MethodOutcome::notImplemented()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MethodChannelTest, ALibraryHandlerMayCallTheHostWhileAnswering)
{
    host.setHandler(
        [](const MethodCall& call, MethodReply reply) { reply.success(call.method + QStringLiteral(" seen")); });
    // The same channel object answers the outer call and makes the inner one, so the inner call
    // must be able to finish while the outer one is still open.
    library.setHandler([this](MethodCall call) -> QCoro::Task<ChannelValue> {
        const ChannelValue hostAnswer = co_await library.invoke(QStringLiteral("captureCurrentReady"));
        co_return ChannelList{call.method, hostAnswer};
    });
    std::optional<MethodOutcome> outcome;
    host.invoke(QStringLiteral("captureCurrent"), {}, [&](MethodOutcome answered) { outcome = answered; });
    // This one run has to carry the outer call, the nested call with its answer, and then the
    // outer answer.
    runPendingEvents();
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->value(), (ChannelList{"captureCurrent", "captureCurrentReady seen"}));
}

TEST_F(MethodChannelTest, DestroyingAChannelRemovesOnlyItsOwnHandler)
{
    host.setHandler([](const MethodCall&, MethodReply reply) { reply.success("first"); });
    {
        // Shares the channel name but sets no handler, so its destruction must leave the first
        // handler in place.
        HostMethodChannel bystander(messenger, channelName);
    }
    EXPECT_EQ(runCoroutine(library.invoke(QStringLiteral("m"))), ChannelValue("first"));
    {
        HostMethodChannel replacement(messenger, channelName);
        // The handler set last on a name takes over, so the next call gets "second" although the
        // fixture's host channel still exists.
        replacement.setHandler([](const MethodCall&, MethodReply reply) { reply.success("second"); });
        EXPECT_EQ(runCoroutine(library.invoke(QStringLiteral("m"))), ChannelValue("second"));
    }
    // Destroying the replacement removes its handler but does not bring back the first one, so the
    // name has none left.
    EXPECT_THROW(runCoroutine(library.invoke(QStringLiteral("m"))), MissingChannelHandler);
}

} // namespace
} // namespace kelmora::engine
