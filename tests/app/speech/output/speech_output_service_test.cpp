/*
 * Checks in which order queued utterances, plans and previews are spoken and how stops and
 * failures end them, by looking at the calls that reach a fake host. The fixture keeps a speak
 * call open until the test ends it or the host handles a stop, so a test can act in the middle of
 * an utterance and then let the queue go on with runPendingEvents. A TaskProbe for each caller
 * shows whether it is still waiting, has succeeded or has failed. Previews add a message from the
 * host that playback has finished, and the last test puts a synthesizer with a throwing stop in
 * the host's place.
 */
#include "app/channels/contracts/external_capability_failure.h"
#include "app/speech/output/speech_output_service.h"
#include "engine/channel_names.h"
#include "tests/support/pending_events.h"
#include "tests/support/qt_printers.h"
#include "tests/support/run_coroutine.h"
#include "tests/support/shared_english_texts_loaded.h"
#include "tests/support/speech_output_over_fake_host.h"
#include "tests/support/task_probe.h"

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

using engine::ChannelValue;
using namespace std::chrono_literals;

const QString channel = QString(channels::speech_synthesis::channel);
const QString voice = QStringLiteral("voice.ava");

// The host side as the speech output sees it: an utterance speaks until the test ends it or a
// stop ends it; a stop answers after the utterance it ended.
class SpeechOutputServiceTest : public ::testing::Test, protected SpeechOutputOverFakeHost {
protected:
    SpeechOutputServiceTest()
    {
        loadAppSharedEnglishTexts();
        // An answer sets what the host replies, and a hold keeps that reply back until it is
        // released. Other methods here reply at once.
        host.answer(channel, QStringLiteral("speak"));
        host.hold(channel, QStringLiteral("speak"));
        host.answer(channel, QStringLiteral("preview"));
        host.answer(channel, QStringLiteral("mark"));
        host.answer(channel, QStringLiteral("prepareVoice"));
        host.answerWith(channel, QStringLiteral("stop"),
                        [this](const engine::MethodCall&, const engine::MethodReply& reply) {
                            endUtterance();
                            reply.success();
                        });
    }

    // The release lets the waiting speak call return. The new hold is set straight away, so the
    // next utterance stays open as well.
    void endUtterance()
    {
        host.release(channel, QStringLiteral("speak"));
        host.hold(channel, QStringLiteral("speak"));
    }

    // Utterances end at once from now on; the one with this text fails.
    void answerSpeakFailingFor(const QString& failingText)
    {
        // No new hold follows, so replies are no longer kept back. A later stop through the
        // fixture's handler, or a call to finishSpeaking, would bring the hold back.
        host.release(channel, QStringLiteral("speak"));
        host.answerWith(channel, QStringLiteral("speak"),
                        [failingText](const engine::MethodCall& call, const engine::MethodReply& reply) {
                            if (call.arguments.value(QStringLiteral("text")) == ChannelValue(failingText))
                                reply.error(QStringLiteral("speech_synthesis_voice_unavailable"));
                            else
                                reply.success();
                        });
    }

    // Ends one utterance only, because the hold is back in place before the pending events start
    // the next. A plan of two parts needs two calls.
    void finishSpeaking()
    {
        endUtterance();
        runPendingEvents();
    }

    QList<ChannelValue> speakArguments() const
    {
        QList<ChannelValue> arguments;
        for (const FakeHost::Call& call : host.calls()) {
            if (call.method == u"speak")
                arguments.append(call.arguments);
        }
        return arguments;
    }

    QStringList spokenTexts() const
    {
        QStringList texts;
        for (const ChannelValue& arguments : speakArguments())
            texts.append(arguments.value(QStringLiteral("text")).toString());
        return texts;
    }
};

TEST_F(SpeechOutputServiceTest, APlanSpeaksItsTextsAsPartsOfOneOperationWithoutLeadInFirst)
{
    // The blank text is skipped and uses up no part index, so "World" is part 1 and not part 2.
    TaskProbe<void> playing(speechOutput.playPlan(
        SpeechPlan::texts({QStringLiteral("Hello"), QStringLiteral("  "), QStringLiteral("World")}), voice));
    runPendingEvents();
    // Nothing was playing, so no stop is sent, but the stop_done mark still comes before the first
    // speak.
    EXPECT_EQ(host.methods(channel), (QStringList{"mark", "speak"}));
    EXPECT_EQ(host.calls().first().arguments, (ChannelValue{{"name", "stop_done"}}));
    finishSpeaking();
    // The plan's caller waits for the last part, not for the first.
    EXPECT_FALSE(playing.isDone());
    finishSpeaking();
    ASSERT_TRUE(playing.succeeded());

    const QList<ChannelValue> speaks = speakArguments();
    ASSERT_EQ(speaks.size(), 2);
    // The number is the clock in milliseconds times 1000: a clock at 5 ms gives "speech-5000". The
    // virtual clock has not moved since the plan began, so it can be read here.
    const QString planId = QStringLiteral("speech-") + QString::number(clock->now().toMSecsSinceEpoch() * 1000);
    // Part 0 alone carries a zero delay before the utterance. The later part leaves the field out.
    EXPECT_EQ(speaks[0],
              (ChannelValue{{"text", "Hello"},
                            {"voiceId", voice},
                            {"operationId", planId},
                            {"partIndex", 0},
                            {"preUtteranceDelayMilliseconds", 0}}));
    EXPECT_EQ(speaks[1],
              (ChannelValue{{"text", "World"}, {"voiceId", voice}, {"operationId", planId}, {"partIndex", 1}}));
}

TEST_F(SpeechOutputServiceTest, ACorrectionPlanSpeaksTheTitleThenTheForm)
{
    TaskProbe<void> playing(speechOutput.playPlan(
        SpeechPlan::correction(QStringLiteral("  I went home. "), CorrectionKind::natural), voice));
    // The title and the form are two parts of one plan, so each needs its own finishSpeaking. The
    // form is trimmed before it is put into its sentence.
    runPendingEvents();
    finishSpeaking();
    finishSpeaking();
    ASSERT_TRUE(playing.succeeded());
    EXPECT_EQ(spokenTexts(), (QStringList{"A more natural way to say it.", "You could say: I went home."}));
    EXPECT_EQ(speakArguments()[1].value(QStringLiteral("partIndex")), ChannelValue(1));
}

TEST_F(SpeechOutputServiceTest, PlansGetIncreasingIdsWhileTheClockStandsStill)
{
    TaskProbe<void> first(speechOutput.playPlan(SpeechPlan::texts({QStringLiteral("One")}), voice));
    runPendingEvents();
    // The second plan stops the first, whose caller then succeeds although its text was cut short.
    TaskProbe<void> second(speechOutput.playPlan(SpeechPlan::texts({QStringLiteral("Two")}), voice));
    runPendingEvents();
    finishSpeaking();

    const QList<ChannelValue> speaks = speakArguments();
    ASSERT_EQ(speaks.size(), 2);
    const QString firstId = speaks[0].value(QStringLiteral("operationId")).toString();
    const QString secondId = speaks[1].value(QStringLiteral("operationId")).toString();
    // Cutting seven characters removes "speech-" and leaves the number. Both plans see the same
    // clock time, so the second takes the first one's number plus one: 5000 is followed by 5001.
    EXPECT_EQ(secondId.sliced(7).toLongLong(), firstId.sliced(7).toLongLong() + 1);
    EXPECT_TRUE(first.succeeded());
    EXPECT_TRUE(second.succeeded());
}

TEST_F(SpeechOutputServiceTest, OfTwoReplacementsDuringSpeechOnlyTheLaterSpeaks)
{
    TaskProbe<void> reply(speechOutput.enqueue(QStringLiteral("A long reply."), voice, 550ms));
    runPendingEvents();
    // With the stop kept open, both replacements arrive while the same stop is running.
    host.hold(channel, QStringLiteral("stop"));
    TaskProbe<void> first(speechOutput.replace(QStringLiteral("First"), voice));
    TaskProbe<void> second(speechOutput.replace(QStringLiteral("Second"), voice));
    // Each replacement raises the generation when it is called, before the host has answered
    // anything.
    EXPECT_EQ(speechOutput.stopGeneration(), 2);
    host.release(channel, QStringLiteral("stop"));
    runPendingEvents();

    EXPECT_TRUE(reply.succeeded());
    // The overtaken replacement succeeds without having been spoken, so success does not mean that
    // a text was heard.
    EXPECT_TRUE(first.succeeded());
    EXPECT_FALSE(second.isDone());
    EXPECT_EQ(spokenTexts(), (QStringList{"A long reply.", "Second"}));
    // A replacement starts without a delay in front. The 550 ms given to enqueue is sent as the
    // delay after the utterance.
    EXPECT_EQ(speakArguments()[1].value(QStringLiteral("preUtteranceDelayMilliseconds")), ChannelValue(0));
    EXPECT_EQ(speakArguments()[0].value(QStringLiteral("postUtteranceDelayMilliseconds")), ChannelValue(550));
    finishSpeaking();
    EXPECT_TRUE(second.succeeded());
}

TEST_F(SpeechOutputServiceTest, EnqueueDuringAPlanWaitsBehindIt)
{
    TaskProbe<void> plan(
        speechOutput.playPlan(SpeechPlan::texts({QStringLiteral("One"), QStringLiteral("Two")}), voice));
    runPendingEvents();
    // The new text is queued while "One" is being spoken, but it does not come between the parts
    // of the plan. Enqueueing waits its turn and sends no stop.
    TaskProbe<void> after(speechOutput.enqueue(QStringLiteral("Three"), voice, std::nullopt));
    finishSpeaking();
    finishSpeaking();
    EXPECT_TRUE(plan.succeeded());
    EXPECT_FALSE(after.isDone());
    finishSpeaking();
    EXPECT_TRUE(after.succeeded());
    EXPECT_EQ(spokenTexts(), (QStringList{"One", "Two", "Three"}));
    EXPECT_EQ(host.methods(channel).count(QStringLiteral("stop")), 0);
}

TEST_F(SpeechOutputServiceTest, StopAndClearReleasesEveryQueuedCallerAndCallersDuringOneStopShareIt)
{
    QList<std::shared_ptr<TaskProbe<void>>> callers;
    for (const char* text : {"One", "Two", "Three", "Four"})
        callers.append(
            std::make_shared<TaskProbe<void>>(speechOutput.enqueue(QString::fromUtf8(text), voice, std::nullopt)));
    // Only "One" reaches the host. The other three wait in the service's queue.
    runPendingEvents();
    host.hold(channel, QStringLiteral("stop"));

    TaskProbe<void> firstStop(speechOutput.stopAndClear());
    EXPECT_EQ(speechOutput.stopGeneration(), 1);
    // Queued callers are released with success as soon as the stop is called. The caller of the
    // active utterance still waits for the host, and that keeps the service busy.
    for (qsizetype queued = 1; queued < callers.size(); ++queued)
        EXPECT_TRUE(callers[queued]->succeeded()) << queued;
    EXPECT_FALSE(callers[0]->isDone());
    EXPECT_TRUE(speechOutput.isBusy());

    // This stop joins the one already running: the generation goes up to 2, yet the host gets a
    // single stop call and both callers complete with it.
    TaskProbe<void> secondStop(speechOutput.stopAndClear());
    EXPECT_EQ(speechOutput.stopGeneration(), 2);
    host.release(channel, QStringLiteral("stop"));
    runPendingEvents();

    EXPECT_TRUE(firstStop.succeeded());
    EXPECT_TRUE(secondStop.succeeded());
    EXPECT_TRUE(callers[0]->succeeded());
    EXPECT_EQ(host.methods(channel).count(QStringLiteral("stop")), 1);
    EXPECT_FALSE(speechOutput.isBusy());
    EXPECT_EQ(spokenTexts(), QStringList{"One"});
}

TEST_F(SpeechOutputServiceTest, StopWhileIdleCallsNoHost)
{
    TaskProbe<void> stopping(speechOutput.stopAndClear());
    // With nothing to stop, the call is done before any pending events run. The generation is
    // counted all the same.
    EXPECT_TRUE(stopping.succeeded());
    EXPECT_EQ(speechOutput.stopGeneration(), 1);
    runPendingEvents();
    EXPECT_TRUE(host.calls().isEmpty());
}

TEST_F(SpeechOutputServiceTest, AStopTheHostNeverConfirmsCountsAsDoneAfterOneSecond)
{
    TaskProbe<void> reply(speechOutput.enqueue(QStringLiteral("Reply"), voice, std::nullopt));
    runPendingEvents();
    // The stop gets no reply and the utterance stays open, so only the clock can move the service
    // on.
    host.hold(channel, QStringLiteral("stop"));
    host.answer(channel, QStringLiteral("speak"));
    host.hold(channel, QStringLiteral("speak"));
    TaskProbe<void> greeting(speechOutput.playPlan(SpeechPlan::texts({QStringLiteral("Greeting")}), voice));
    runPendingEvents();
    // The limit is 1000 ms: at 999 ms nothing has changed. One more millisecond counts a timeout,
    // releases the old caller and lets the greeting start.
    clock->advance(999ms);
    EXPECT_FALSE(reply.isDone());
    EXPECT_EQ(speechOutput.stopTimeouts(), 0);

    clock->advance(1ms);
    EXPECT_EQ(speechOutput.stopTimeouts(), 1);
    EXPECT_TRUE(reply.succeeded());
    EXPECT_EQ(spokenTexts(), (QStringList{"Reply", "Greeting"}));
    finishSpeaking();
    EXPECT_TRUE(greeting.succeeded());
}

TEST_F(SpeechOutputServiceTest, APlanOfBlankTextsStopsMarksAndSpeaksNothing)
{
    TaskProbe<void> reply(speechOutput.enqueue(QStringLiteral("Reply"), voice, std::nullopt));
    runPendingEvents();
    // A plan without any text to speak still ends the running utterance and sets its mark, and its
    // caller succeeds. A blank text given to enqueue is an ArgumentError instead.
    TaskProbe<void> playing(speechOutput.playPlan(SpeechPlan::texts({QStringLiteral(" "), QString()}), voice));
    runPendingEvents();
    EXPECT_TRUE(playing.succeeded());
    EXPECT_TRUE(reply.succeeded());
    EXPECT_EQ(host.methods(channel), (QStringList{"speak", "stop", "mark"}));
    EXPECT_FALSE(speechOutput.isBusy());
}

TEST_F(SpeechOutputServiceTest, ASpeakingFailureFailsOnlyItsCaller)
{
    answerSpeakFailingFor(QStringLiteral("One"));
    TaskProbe<void> failing(speechOutput.enqueue(QStringLiteral("One"), voice, std::nullopt));
    // A blank text fails for its own caller. Neither this nor the failure before it keeps the text
    // behind them from being played.
    TaskProbe<void> blank(speechOutput.enqueue(QStringLiteral("  "), voice, std::nullopt));
    TaskProbe<void> next(speechOutput.enqueue(QStringLiteral("Two"), voice, std::nullopt));
    runPendingEvents();

    EXPECT_TRUE(failing.failedWith<ExternalCapabilityFailure>());
    EXPECT_TRUE(blank.failedWith<ArgumentError>());
    EXPECT_TRUE(next.succeeded());
    EXPECT_FALSE(speechOutput.isBusy());
}

TEST_F(SpeechOutputServiceTest, APlanFailsWithItsFirstFailureAfterEveryPartPlayed)
{
    answerSpeakFailingFor(QStringLiteral("Two"));
    TaskProbe<void> playing(speechOutput.playPlan(
        SpeechPlan::texts({QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")}), voice));
    runPendingEvents();
    EXPECT_TRUE(playing.failedWith<ExternalCapabilityFailure>());
    // The failure of "Two" does not cut the plan short: "Three" is still sent to the host, and the
    // caller gets the failure.
    EXPECT_EQ(spokenTexts().size(), 3);
}

TEST_F(SpeechOutputServiceTest, AFailedHostStopFailsItsCallersButTheQueueGoesOn)
{
    TaskProbe<void> reply(speechOutput.enqueue(QStringLiteral("Reply"), voice, std::nullopt));
    runPendingEvents();
    host.answerError(channel, QStringLiteral("stop"), QStringLiteral("speech_synthesis_stop_failed"));
    TaskProbe<void> stopping(speechOutput.stopAndClear());
    // The replacement depends on the stop that is already under way, so it fails with it and
    // "Again" is never spoken. The interrupted caller still succeeds.
    TaskProbe<void> replacing(speechOutput.replace(QStringLiteral("Again"), voice));
    runPendingEvents();

    EXPECT_TRUE(stopping.failedWith<ExternalCapabilityFailure>());
    EXPECT_TRUE(replacing.failedWith<ExternalCapabilityFailure>());
    EXPECT_TRUE(reply.succeeded());
    EXPECT_FALSE(speechOutput.isBusy());
    // The failed stop leaves no active entry behind, so a new text is spoken without any reset.
    TaskProbe<void> after(speechOutput.enqueue(QStringLiteral("After"), voice, std::nullopt));
    runPendingEvents();
    EXPECT_EQ(spokenTexts(), (QStringList{"Reply", "After"}));
}

TEST_F(SpeechOutputServiceTest, PrepareVoicesWarmsEachDistinctVoiceOnce)
{
    // Names are trimmed before they are compared, so the second is a duplicate of the first. The
    // empty and the missing one are skipped, which leaves two calls out of five entries.
    speechOutput.prepareVoices({QStringLiteral("voice.ava"), QStringLiteral("  voice.ava "), QString(), std::nullopt,
                                QStringLiteral("voice.tom")});
    runPendingEvents();
    EXPECT_EQ(
        host.calls(),
        (QList<FakeHost::Call>{{channel, QStringLiteral("prepareVoice"), ChannelValue{{"voiceId", "voice.ava"}}},
                               {channel, QStringLiteral("prepareVoice"), ChannelValue{{"voiceId", "voice.tom"}}}}));
    EXPECT_FALSE(speechOutput.isBusy());
}

TEST_F(SpeechOutputServiceTest, TheReadinessHookSeesStartsAndNaturalEndsButNotStops)
{
    int activity = 0;
    speechOutput.setReadinessHook([&activity] { ++activity; });
    TaskProbe<void> first(speechOutput.enqueue(QStringLiteral("One"), voice, std::nullopt));
    // The hook runs inside enqueue when the utterance can start at once, before any pending
    // events.
    EXPECT_EQ(activity, 1);
    runPendingEvents();
    finishSpeaking();
    EXPECT_EQ(activity, 2);

    host.hold(channel, QStringLiteral("stop"));
    TaskProbe<void> second(speechOutput.enqueue(QStringLiteral("Two"), voice, std::nullopt));
    runPendingEvents();
    TaskProbe<void> stopping(speechOutput.stopAndClear());
    runPendingEvents();
    host.release(channel, QStringLiteral("stop"));
    runPendingEvents();
    EXPECT_TRUE(stopping.succeeded());
    // The third call is the start of "Two". Its end through the stop adds none, whereas the
    // natural end of "One" did.
    EXPECT_EQ(activity, 3);
    // The hook holds a reference to a local variable, and the service belongs to the fixture and
    // outlives the test body. Clearing it keeps a later call from using a dead reference.
    speechOutput.setReadinessHook({});
}

class SpeechOutputPreviewTest : public SpeechOutputServiceTest {
protected:
    // Searches from the back to find the id of the newest preview call. The result is empty if the
    // host was never asked for one.
    QString lastPreviewId() const
    {
        for (auto call = host.calls().crbegin(); call != host.calls().crend(); ++call) {
            if (call->method == u"preview")
                return call->arguments.value(QStringLiteral("previewId")).toString();
        }
        return {};
    }

    // Plays the host's part: it sends the finished message with the id of the latest preview, then
    // runs the events that carry it to the service.
    void hostFinishesPreview()
    {
        runCoroutine(host.callLibrary(channel, QStringLiteral("voicePreviewFinished"),
                                      ChannelValue{{"previewId", lastPreviewId()}}));
        runPendingEvents();
    }
};

TEST_F(SpeechOutputPreviewTest, APreviewStopsTheTutorAndEndsWhenTheHostSaysSo)
{
    TaskProbe<void> reply(speechOutput.enqueue(QStringLiteral("Reply"), voice, std::nullopt));
    runPendingEvents();
    TaskProbe<VoicePreviewPlayback> start(
        speechOutput.startPreview(QStringLiteral("Sample."), QStringLiteral("voice.tom")));
    runPendingEvents();
    EXPECT_TRUE(reply.succeeded());
    // A preview ends in two steps. The start completes once the host has accepted it, while
    // finished completes when playback is over, and the service stays busy in between.
    ASSERT_TRUE(start.succeeded());
    EXPECT_TRUE(speechOutput.isBusy());
    EXPECT_FALSE(start.value().finished.isCompleted());

    hostFinishesPreview();
    EXPECT_TRUE(start.value().finished.isCompleted());
    EXPECT_FALSE(speechOutput.isBusy());
}

TEST_F(SpeechOutputPreviewTest, AStopEndsAStartedPreview)
{
    TaskProbe<VoicePreviewPlayback> start(speechOutput.startPreview(QStringLiteral("Sample."), voice));
    runPendingEvents();
    ASSERT_TRUE(start.succeeded());
    TaskProbe<void> stopping(speechOutput.stopAndClear());
    runPendingEvents();
    EXPECT_TRUE(stopping.succeeded());
    EXPECT_TRUE(start.value().finished.isCompleted());
    // The host's message comes after the stop has already ended the preview, and it must change
    // nothing.
    hostFinishesPreview();
    EXPECT_FALSE(speechOutput.isBusy());
}

TEST_F(SpeechOutputPreviewTest, APreviewStoppedBeforeTheHostConfirmedItsStartIsSuperseded)
{
    host.hold(channel, QStringLiteral("preview"));
    TaskProbe<VoicePreviewPlayback> first(
        speechOutput.startPreview(QStringLiteral("Sample."), QStringLiteral("voice.a")));
    runPendingEvents();
    // The host has not yet confirmed the first preview, so that caller has no playback whose
    // finished could complete. Its start fails with VoicePreviewSuperseded instead.
    TaskProbe<VoicePreviewPlayback> second(
        speechOutput.startPreview(QStringLiteral("Sample."), QStringLiteral("voice.b")));
    runPendingEvents();
    EXPECT_TRUE(first.failedWith<VoicePreviewSuperseded>());

    host.release(channel, QStringLiteral("preview"));
    runPendingEvents();
    EXPECT_TRUE(second.succeeded());
}

TEST_F(SpeechOutputPreviewTest, APreviewDroppedFromTheQueueIsSuperseded)
{
    TaskProbe<void> reply(speechOutput.enqueue(QStringLiteral("Reply"), voice, std::nullopt));
    runPendingEvents();
    host.hold(channel, QStringLiteral("stop"));
    TaskProbe<VoicePreviewPlayback> preview(speechOutput.startPreview(QStringLiteral("Sample."), voice));
    // The preview is queued behind an utterance appended while its stop ran; the next stop drops it.
    TaskProbe<void> queued(speechOutput.enqueue(QStringLiteral("Queued"), voice, std::nullopt));
    runPendingEvents();
    // The first stop gets its reply and ends "Reply", so "Queued" is spoken next. The new hold
    // keeps the second stop open in its turn.
    host.release(channel, QStringLiteral("stop"));
    host.hold(channel, QStringLiteral("stop"));
    runPendingEvents();
    EXPECT_EQ(spokenTexts(), (QStringList{"Reply", "Queued"}));
    TaskProbe<void> stopping(speechOutput.stopAndClear());
    host.release(channel, QStringLiteral("stop"));
    runPendingEvents();

    // A preview removed from the queue fails its start, unlike a queued utterance, whose caller is
    // released with success.
    EXPECT_TRUE(preview.failedWith<VoicePreviewSuperseded>());
    EXPECT_TRUE(queued.succeeded());
    EXPECT_TRUE(stopping.succeeded());
}

TEST_F(SpeechOutputPreviewTest, AFailedPreviewStartFailsTheStartAndFreesTheQueue)
{
    host.answerError(channel, QStringLiteral("preview"), QStringLiteral("speech_synthesis_did_not_start"));
    TaskProbe<VoicePreviewPlayback> start(speechOutput.startPreview(QStringLiteral("Sample."), voice));
    runPendingEvents();
    // The host's error goes to the caller of the start, and the entry is removed, so the service
    // does not wait for a finished message that will not come.
    EXPECT_TRUE(start.failedWith<ExternalCapabilityFailure>());
    EXPECT_FALSE(speechOutput.isBusy());
}

} // namespace
} // namespace kelmora::test

namespace kelmora::test {
namespace {

// A synthesizer whose stop fails before it could reach any host.
class StopFailingSynthesis final : public SpeechSynthesis,
                                   public LowLatencySpeechSynthesis,
                                   public VoicePreviewSynthesis,
                                   public SpeechLatencyTracing {
public:
    // Speaking lasts until the test completes utteranceEnd, so the utterance is still open when
    // the stop throws.
    QCoro::Task<void> speak(Utterance) override { co_await utteranceEnd; }
    QCoro::Task<void> speakWithoutLeadIn(Utterance) override { co_await utteranceEnd; }
    QCoro::Task<void> stop() override
    {
        throw ExternalCapabilityFailure(QStringLiteral("speech_synthesis_stop_failed"));
        // Never reached, but it makes this function a coroutine. Without it the exception would
        // leave the call directly and not travel through the returned task.
        co_return;
    }
    QCoro::Task<void> prepareVoice(QString) override { co_return; }
    QCoro::Task<VoicePreviewPlayback> startVoicePreview(QString, QString) override
    {
        co_await utteranceEnd;
        co_return VoicePreviewPlayback{utteranceEnd};
    }
    void mark(const QString&) override { }

    SharedCompletion<void> utteranceEnd;
};

TEST(SpeechOutputServiceStop, AStopFailingAtOnceFailsItsCallersAndClearsTheActiveUtterance)
{
    std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
    StopFailingSynthesis synthesis;
    SpeechOutputService service(SpeechOutputSynthesis::of(synthesis), clock);
    TaskProbe<void> speaking(service.enqueue(QStringLiteral("Reply"), QStringLiteral("voice"), std::nullopt));
    EXPECT_TRUE(service.isBusy());

    // No pending events are run in this test, so the failure has to be handled within the call to
    // stopAndClear.
    TaskProbe<void> stopping(service.stopAndClear());
    EXPECT_TRUE(stopping.failedWith<ExternalCapabilityFailure>());
    // The synthesizer is still waiting inside speak at this point. The caller is released anyway,
    // and the service no longer counts the utterance as active.
    EXPECT_TRUE(speaking.succeeded());
    EXPECT_FALSE(service.isBusy());
    // Lets the waiting speak coroutine run to its end while the service and the synthesizer still
    // exist.
    synthesis.utteranceEnd.complete();
}

} // namespace
} // namespace kelmora::test
