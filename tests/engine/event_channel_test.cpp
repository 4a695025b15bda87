/*
 * Tests event streams from a HostEventChannel to an EventChannel that share one Messenger and one
 * channel name. Listening, events and cancelling all travel through the event loop, so a test
 * acts, runs the pending events and then checks the result. The fixture's stream handler stores
 * the sink of the latest listening and counts listens and cancels, while the library callbacks
 * collect what arrives. A sink belongs to one listening and goes dead when that listening ends.
 */
#include "engine/event_channel.h"
#include "engine/host_event_channel.h"
#include "tests/support/pending_events.h"
#include "tests/support/qt_printers.h"
#include "tests/support/run_coroutine.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace kelmora::engine {
namespace {

using namespace kelmora::test;

const QString channelName = QStringLiteral("kelmora/test/updates");

// The host's side with a sink per listening, and what the library's listener received.
class EventChannelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The refusal is read on each listening, so a test sets it before the request is
        // delivered; nullopt accepts. The parameter hides the member of the same name, hence
        // this->sink.
        host.setStreamHandler({[this](EventSink sink) -> std::optional<ChannelError> {
                                   ++listens;
                                   this->sink = sink;
                                   return refusal;
                               },
                               [this] { ++cancels; }});
    }

    // The caller must keep the returned subscription, because dropping it cancels the listening.
    std::shared_ptr<EventSubscription> listen()
    {
        return library.listen([this](const ChannelValue& event) { events.append(event); },
                              [this](const ChannelError& error) { errors.append(error); }, [this] { ++dones; });
    }

    // Declared before both channels, so it is built first and destroyed after them.
    Messenger messenger;
    HostEventChannel host{messenger, channelName};
    EventChannel library{messenger, channelName};
    std::optional<EventSink> sink;
    std::optional<ChannelError> refusal;
    int listens = 0;
    int cancels = 0;
    ChannelList events;
    QList<ChannelError> errors;
    int dones = 0;
};

TEST_F(EventChannelTest, EventsAndErrorsArriveInOrderOnLaterTurnsWhileListening)
{
    const auto subscription = listen();
    // listen() just queues the request, and the host's handler runs on a later turn.
    EXPECT_EQ(listens, 0);
    runPendingEvents();
    // Stops the test if no listening arrived, because sink would be empty and is dereferenced
    // below.
    ASSERT_EQ(listens, 1);
    EXPECT_TRUE(host.isListening());

    sink->success(ChannelValue{{"level", 0.5}, {"peak", 1}});
    sink->error(QStringLiteral("speech_native_error.x.1"), QStringLiteral("Błąd"), ChannelValue{{"attempt", 1}});
    sink->success("second");
    EXPECT_TRUE(events.isEmpty());
    runPendingEvents();

    EXPECT_EQ(events, (ChannelList{ChannelValue{{"level", 0.5}, {"peak", 1}}, "second"}));
    EXPECT_EQ(errors,
              (QList<ChannelError>{ChannelError(QStringLiteral("speech_native_error.x.1"), QStringLiteral("Błąd"),
                                                ChannelValue{{"attempt", 1}})}));
    EXPECT_TRUE(subscription->isListening());
    EXPECT_EQ(dones, 0);
}

TEST_F(EventChannelTest, CancelStopsEventsAtOnceAndTellsTheHost)
{
    const auto subscription = listen();
    runPendingEvents();
    sink->success(1); // queued, not yet delivered
    // The subscription stops listening as soon as cancel() is called, which is why the queued 1 is
    // lost. The task itself is not finished until the event loop has run.
    QCoro::Task<void> cancelling = subscription->cancel();
    EXPECT_FALSE(subscription->isListening());
    EXPECT_FALSE(cancelling.isReady());
    runCoroutine(std::move(cancelling));

    EXPECT_EQ(cancels, 1);
    EXPECT_FALSE(host.isListening());
    EXPECT_FALSE(sink->isActive());
    sink->success(2);
    runPendingEvents();
    EXPECT_TRUE(events.isEmpty());

    // Cancelling again completes without telling the host a second time.
    runCoroutine(subscription->cancel());
    EXPECT_EQ(cancels, 1);
}

TEST_F(EventChannelTest, TwoCancelsAtOnceBothComplete)
{
    const auto subscription = listen();
    runPendingEvents();
    QCoro::Task<void> first = subscription->cancel();
    QCoro::Task<void> second = subscription->cancel();
    // By now the subscription has stopped listening, so the second cancel has nothing to send and
    // is ready at once. It does not wait for the first.
    EXPECT_TRUE(second.isReady());
    runCoroutine(std::move(first));
    runCoroutine(std::move(second));
    EXPECT_EQ(cancels, 1);
}

TEST_F(EventChannelTest, TheHostSinkDropsEventsWhenNobodyListens)
{
    const auto subscription = listen();
    runPendingEvents();
    // Keeps a copy, because the next listening overwrites the sink member.
    const EventSink before = *sink;
    runCoroutine(subscription->cancel());
    before.success("dropped");

    const auto again = listen();
    runPendingEvents();
    // The old sink stays dead although the same channel is being listened to again, so late events
    // from an earlier listening cannot reach the new one.
    EXPECT_FALSE(before.isActive());
    EXPECT_TRUE(sink->isActive());
    before.success("still dropped");
    sink->success("delivered");
    runPendingEvents();
    EXPECT_EQ(events, (ChannelList{"delivered"}));
}

TEST_F(EventChannelTest, EndOfStreamEndsTheListening)
{
    const auto subscription = listen();
    runPendingEvents();
    sink->success(1);
    sink->endOfStream();
    // Sent after the end of the stream, so it is dropped although it is queued in the same turn.
    sink->success(2);
    runPendingEvents();

    EXPECT_EQ(events, (ChannelList{1}));
    EXPECT_EQ(dones, 1);
    EXPECT_FALSE(subscription->isListening());
    runCoroutine(subscription->cancel());
    // The host ended the stream itself, so cancelling afterwards does not call its cancel handler.
    EXPECT_EQ(cancels, 0);
}

TEST_F(EventChannelTest, ARefusedListeningReachesOnError)
{
    refusal = ChannelError(QStringLiteral("speech_recognizer_unavailable"));
    const auto subscription = listen();
    runPendingEvents();
    EXPECT_EQ(errors, (QList<ChannelError>{*refusal}));
    EXPECT_FALSE(host.isListening());
    // The handler stored this sink before refusing, but a refused listening leaves it without
    // effect.
    sink->success("dropped");
    runPendingEvents();
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(EventChannelTest, AThrowingListenHandlerIsAnsweredAsAnError)
{
    // Replaces the fixture's handler. The exception must not escape into the event loop: it
    // reaches the listener as an error with the general failure code and the exception's text as
    // message.
    host.setStreamHandler(
        {[](EventSink) -> std::optional<ChannelError> { throw std::runtime_error("no device"); }, {}});
    const auto subscription = listen();
    runPendingEvents();
    EXPECT_EQ(errors, (QList<ChannelError>{ChannelError(channelHandlerFailedCode, QStringLiteral("no device"))}));
}

TEST_F(EventChannelTest, ListeningWithoutHostHandlerDeliversNothingAndCancels)
{
    EventChannel nobody(messenger, QStringLiteral("kelmora/nobody/updates"));
    const auto subscription = nobody.listen([this](const ChannelValue& event) { events.append(event); });
    runPendingEvents();
    // Cancelling has to complete even though no host handler exists on this channel name.
    runCoroutine(subscription->cancel());
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(EventChannelTest, ANewerListeningReplacesTheOlder)
{
    const auto older = listen();
    runPendingEvents();
    ChannelList newerEvents;
    const auto newer = library.listen([&](const ChannelValue& event) { newerEvents.append(event); });
    runPendingEvents();
    EXPECT_EQ(listens, 2);
    // The host sees the older listening cancelled once and a second one started.
    EXPECT_EQ(cancels, 1);
    EXPECT_FALSE(older->isListening());

    // The older subscription is already over, so its cancel must not end the newer listening on
    // the same channel.
    runCoroutine(older->cancel());
    EXPECT_EQ(cancels, 1);
    sink->success("for the newer");
    runPendingEvents();
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(newerEvents, (ChannelList{"for the newer"}));
}

TEST_F(EventChannelTest, DroppingTheSubscriptionCancels)
{
    auto subscription = listen();
    runPendingEvents();
    subscription.reset();
    // Dropping the subscription cannot wait for the host, so the cancel arrives when pending
    // events run.
    runPendingEvents();
    EXPECT_EQ(cancels, 1);
    EXPECT_FALSE(sink->isActive());
}

TEST_F(EventChannelTest, NothingCrashesWhenTheHostChannelGoesWhileListening)
{
    auto shortHost = std::make_unique<HostEventChannel>(messenger, QStringLiteral("kelmora/short"));
    std::optional<EventSink> shortSink;
    shortHost->setStreamHandler({[&](EventSink sink) -> std::optional<ChannelError> {
                                     shortSink = sink;
                                     return std::nullopt;
                                 },
                                 {}});
    EventChannel shortLibrary(messenger, QStringLiteral("kelmora/short"));
    const auto subscription = shortLibrary.listen([this](const ChannelValue& event) { events.append(event); });
    runPendingEvents();
    shortHost.reset();
    // The sink outlives its channel here, and using it must do nothing. The cancel below must also
    // complete with no host left to answer.
    shortSink->success("dropped");
    runCoroutine(subscription->cancel());
    EXPECT_TRUE(events.isEmpty());
}

} // namespace
} // namespace kelmora::engine
