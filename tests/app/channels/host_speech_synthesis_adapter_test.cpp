/*
 * Tests the speech synthesis adapter in both directions: the calls it sends to the host, and the
 * voicePreviewFinished call the host sends back. A preview is registered under an id that goes out
 * with the preview call, and the host's report of that id completes the playback and removes the
 * registration. Sent arguments are read back from the fake host's recorded calls. A virtual clock
 * makes the preview ids predictable.
 */
#include "app/channels/contracts/external_capability_failure.h"
#include "app/channels/host_speech_synthesis_adapter.h"
#include "engine/channel_names.h"
#include "engine/messenger.h"
#include "tests/support/failure_of.h"
#include "tests/support/fake_host.h"
#include "tests/support/pending_events.h"
#include "tests/support/qt_printers.h"
#include "tests/support/task_probe.h"
#include "tests/support/virtual_clock.h"

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

using engine::ChannelValue;
using namespace std::chrono_literals;

const QString channel = QString(channels::speech_synthesis::channel);

// Sets just the text and the voice. The delays, the operation id and the part index keep their
// defaults, which the adapter is expected to leave out of the call.
Utterance utterance(const QString& text, const QString& voiceId)
{
    Utterance spoken;
    spoken.text = text;
    spoken.voiceId = voiceId;
    return spoken;
}

class HostSpeechSynthesisAdapterTest : public ::testing::Test {
protected:
    // Searches the recorded calls from the newest back, so after several speak calls it gives the
    // arguments of the latest. If the method was never called it returns an empty value, which
    // then fails the caller's comparison.
    ChannelValue lastArguments(const QString& method) const
    {
        for (auto call = host.calls().crbegin(); call != host.calls().crend(); ++call) {
            if (call->channel == channel && call->method == method)
                return call->arguments;
        }
        return {};
    }

    // Plays the host's part by calling into the library, and returns the outcome the host would
    // see.
    engine::MethodOutcome finishPreview(const ChannelValue& arguments)
    {
        return runCoroutine(host.callLibrary(channel, QStringLiteral("voicePreviewFinished"), arguments));
    }

    // The adapter is constructed from the messenger and the clock, so both are declared before it.
    engine::Messenger messenger;
    FakeHost host{messenger};
    VirtualClock clock;
    HostSpeechSynthesisAdapter adapter{messenger, clock};
};

TEST_F(HostSpeechSynthesisAdapterTest, SpeakSendsTheTrimmedUtteranceWithOnlyTheDelaysGiven)
{
    host.answer(channel, QStringLiteral("speak"));

    // Spaces and the line feed are trimmed from both the text and the voice id. Comparing the
    // whole map also proves that no key was sent for an unset field.
    runCoroutine(adapter.speak(utterance(QStringLiteral("  Hello there.\n"), QStringLiteral(" voice.ava "))));
    EXPECT_EQ(lastArguments(QStringLiteral("speak")),
              (ChannelValue{{"text", "Hello there."}, {"voiceId", "voice.ava"}}));

    Utterance paused = utterance(QStringLiteral("Second."), QStringLiteral("voice.ava"));
    // The duration goes out as the plain number 550 under a key that names the unit. The leading
    // delay is still unset, so its key stays absent.
    paused.postUtteranceDelay = 550ms;
    paused.operationId = QStringLiteral("speech-1");
    paused.partIndex = 2;
    runCoroutine(adapter.speak(paused));
    EXPECT_EQ(lastArguments(QStringLiteral("speak")),
              (ChannelValue{{"text", "Second."},
                            {"voiceId", "voice.ava"},
                            {"postUtteranceDelayMilliseconds", 550},
                            {"operationId", "speech-1"},
                            {"partIndex", 2}}));

    // Here the leading delay is sent as an explicit 0. An unset delay has no key at all, so the
    // host can tell "no delay" from "not given".
    runCoroutine(adapter.speakWithoutLeadIn(utterance(QStringLiteral("Now."), QStringLiteral("voice.ava"))));
    EXPECT_EQ(lastArguments(QStringLiteral("speak")),
              (ChannelValue{{"text", "Now."}, {"voiceId", "voice.ava"}, {"preUtteranceDelayMilliseconds", 0}}));
}

TEST_F(HostSpeechSynthesisAdapterTest, SpeakCompletesOnlyWhenTheHostReportsTheEnd)
{
    host.answer(channel, QStringLiteral("speak"));
    // The answer is scripted but held back, which stands for speech that is still playing. The
    // speak task may not complete until the release.
    host.hold(channel, QStringLiteral("speak"));
    TaskProbe<void> speaking(adapter.speak(utterance(QStringLiteral("Hello."), QStringLiteral("voice.ava"))));
    runPendingEvents();
    EXPECT_FALSE(speaking.isDone());

    host.release(channel, QStringLiteral("speak"));
    runPendingEvents();
    EXPECT_TRUE(speaking.succeeded());
}

// One row of blank input, with the name of the argument the error is expected to blame.
struct BlankArgumentCase {
    const char* text;
    const char* voiceId;
    const char* argument;
};

class HostSpeechSynthesisBlankArgumentTest : public HostSpeechSynthesisAdapterTest,
                                             public ::testing::WithParamInterface<BlankArgumentCase> { };

TEST_P(HostSpeechSynthesisBlankArgumentTest, IsAnArgumentErrorBeforeAnyCall)
{
    host.answer(channel, QStringLiteral("speak"));
    host.answer(channel, QStringLiteral("preview"));
    const QString text = QString::fromUtf8(GetParam().text);
    const QString voiceId = QString::fromUtf8(GetParam().voiceId);

    // Speak and preview get the same input and must reject it alike. Both run before the checks,
    // so the empty call list at the end covers the two of them.
    const auto speakFailure = failureOf<ArgumentError>(adapter.speak(utterance(text, voiceId)));
    const auto previewFailure = failureOf<ArgumentError>(adapter.startVoicePreview(text, voiceId));

    for (const auto& failure : {speakFailure, previewFailure}) {
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->argumentName(), QString::fromUtf8(GetParam().argument));
        EXPECT_EQ(failure->message(), QStringLiteral("must not be empty"));
    }
    EXPECT_TRUE(host.calls().isEmpty());
    // The rejected preview must not leave an entry behind, because no host report would ever
    // complete it.
    EXPECT_EQ(adapter.pendingPreviewCount(), 0);
}

// White space counts as empty, as " \n" shows. In the last row both arguments are blank and the
// error names the text, so the text is checked before the voice.
INSTANTIATE_TEST_SUITE_P(Blanks, HostSpeechSynthesisBlankArgumentTest,
                         ::testing::Values(BlankArgumentCase{"   ", "voice.ava", "text"},
                                           BlankArgumentCase{"", "voice.ava", "text"},
                                           BlankArgumentCase{"Hello.", " \n", "voiceId"},
                                           BlankArgumentCase{" ", " ", "text"}));

TEST_F(HostSpeechSynthesisAdapterTest, HostErrorsBecomeCapabilityFailuresAndAMissingHandlerPassesThrough)
{
    // The error details name the voice, and they have to stay reachable through the cause of the
    // failure.
    host.answerError(channel, QStringLiteral("speak"), QStringLiteral("speech_synthesis_voice_unavailable"),
                     std::nullopt, ChannelValue{{"voiceId", "voice.gone"}});
    host.answerError(channel, QStringLiteral("stop"), QStringLiteral("speech_synthesis_busy"));

    const auto speakFailure = failureOf<ExternalCapabilityFailure>(
        adapter.speak(utterance(QStringLiteral("Hi."), QStringLiteral("voice.gone"))));
    ASSERT_TRUE(speakFailure);
    EXPECT_TRUE(speakFailure->hasCode(QStringLiteral("speech_synthesis_voice_unavailable")));
    ASSERT_TRUE(speakFailure->cause());
    EXPECT_EQ(speakFailure->cause()->details(), (ChannelValue{{"voiceId", "voice.gone"}}));
    EXPECT_TRUE(failureOf<ExternalCapabilityFailure>(adapter.stop()));

    // With nobody serving the channel, stop fails with the engine's own exception. It is not
    // wrapped as a capability failure, so callers can tell a missing handler from a host that
    // refused.
    host.stopServing(channel);
    EXPECT_TRUE(failureOf<engine::MissingChannelHandler>(adapter.stop()));
}

TEST_F(HostSpeechSynthesisAdapterTest, APreviewEndsWhenTheHostReportsItsIdOnce)
{
    host.answer(channel, QStringLiteral("preview"));
    // Starting completes once the host accepts the preview. The end of playback is separate and is
    // signalled later through finished.
    VoicePreviewPlayback playback
        = runCoroutine(adapter.startVoicePreview(QStringLiteral(" Sample. "), QStringLiteral("voice.ava")));
    const ChannelValue arguments = lastArguments(QStringLiteral("preview"));
    EXPECT_EQ(arguments.value(QStringLiteral("text")), ChannelValue("Sample."));
    EXPECT_EQ(arguments.value(QStringLiteral("voiceId")), ChannelValue("voice.ava"));
    const ChannelValue previewId = arguments.value(QStringLiteral("previewId"));
    ASSERT_TRUE(previewId.isString());
    // The id is the clock's time in milliseconds times 1000, written as decimal text, so a clock
    // at 5 ms would give "5000".
    EXPECT_EQ(previewId.toString(), QString::number(clock.now().toMSecsSinceEpoch() * 1000));
    EXPECT_FALSE(playback.finished.isCompleted());

    // An unknown id is answered with success like a known one, but it leaves the running preview
    // alone.
    EXPECT_EQ(finishPreview(ChannelValue{{"previewId", "unknown"}}), engine::MethodOutcome::success({}));
    EXPECT_FALSE(playback.finished.isCompleted());

    EXPECT_EQ(finishPreview(ChannelValue{{"previewId", previewId}}), engine::MethodOutcome::success({}));
    EXPECT_TRUE(playback.finished.isCompleted());
    EXPECT_EQ(adapter.pendingPreviewCount(), 0);
    // A second report of the same id finds nothing to complete.
    EXPECT_EQ(finishPreview(ChannelValue{{"previewId", previewId}}), engine::MethodOutcome::success({}));
}

TEST_F(HostSpeechSynthesisAdapterTest, MalformedHostCallsAreAnsweredWithNothingAndChangeNothing)
{
    host.answer(channel, QStringLiteral("preview"));
    runCoroutine(adapter.startVoicePreview(QStringLiteral("Sample."), QStringLiteral("voice.ava")));
    const ChannelValue previewId = lastArguments(QStringLiteral("preview")).value(QStringLiteral("previewId"));

    // Three malformed calls follow: the bare id without a map, an id that is a number, and an
    // unknown method carrying the right id. Each is answered with an empty success.
    EXPECT_EQ(finishPreview(previewId), engine::MethodOutcome::success({}));
    EXPECT_EQ(finishPreview(ChannelValue{{"previewId", 17}}), engine::MethodOutcome::success({}));
    EXPECT_EQ(runCoroutine(
                  host.callLibrary(channel, QStringLiteral("somethingElse"), ChannelValue{{"previewId", previewId}})),
              engine::MethodOutcome::success({}));
    // The real preview is still waiting, so none of the three calls completed it.
    EXPECT_EQ(adapter.pendingPreviewCount(), 1);
}

TEST_F(HostSpeechSynthesisAdapterTest, PreviewIdsIncreaseWhileTheClockStandsStill)
{
    host.answer(channel, QStringLiteral("preview"));
    runCoroutine(adapter.startVoicePreview(QStringLiteral("One."), QStringLiteral("voice.ava")));
    const QString first = lastArguments(QStringLiteral("preview")).value(QStringLiteral("previewId")).toString();
    runCoroutine(adapter.startVoicePreview(QStringLiteral("Two."), QStringLiteral("voice.ava")));
    const QString second = lastArguments(QStringLiteral("preview")).value(QStringLiteral("previewId")).toString();

    // Both previews start at the same clock reading, which alone would give them the same id. The
    // second takes the next number instead, for example 5001 after 5000, so a finish report can be
    // matched to one preview.
    EXPECT_EQ(second.toLongLong(), first.toLongLong() + 1);
    EXPECT_EQ(adapter.pendingPreviewCount(), 2);
}

TEST_F(HostSpeechSynthesisAdapterTest, AFailedPreviewLeavesNoRegistration)
{
    // The host refuses the preview, so no finish report will follow and the registration has to go
    // together with the failure.
    host.answerError(channel, QStringLiteral("preview"), QStringLiteral("speech_synthesis_did_not_start"));
    const auto failure = failureOf<ExternalCapabilityFailure>(
        adapter.startVoicePreview(QStringLiteral("Sample."), QStringLiteral("voice.ava")));
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->hasCode(QStringLiteral("speech_synthesis_did_not_start")));
    EXPECT_EQ(adapter.pendingPreviewCount(), 0);
}

TEST_F(HostSpeechSynthesisAdapterTest, WarmUpsAndMarksNeverFail)
{
    // Both methods answer with an error, which the adapter has to swallow, because a warm-up or a
    // mark must not disturb its caller.
    host.answerError(channel, QStringLiteral("prepareVoice"), QStringLiteral("unexpected"));
    host.answerError(channel, QStringLiteral("mark"), QStringLiteral("unexpected"));

    runCoroutine(adapter.prepareVoice(QStringLiteral(" voice.ava ")));
    // A blank voice id is skipped without an error, which is why the list below has two calls for
    // three requests.
    runCoroutine(adapter.prepareVoice(QStringLiteral("  ")));
    adapter.mark(QStringLiteral("stop_done"));
    // Mark gives the test nothing to await, so the pending events are run to let its call and the
    // host's error play out.
    runPendingEvents();
    EXPECT_EQ(host.calls(),
              (QList<FakeHost::Call>{{channel, QStringLiteral("prepareVoice"), ChannelValue{{"voiceId", "voice.ava"}}},
                                     {channel, QStringLiteral("mark"), ChannelValue{{"name", "stop_done"}}}}));

    // Repeats both with no handler on the channel. There is nothing to compare here: the test
    // passes if no exception escapes.
    host.stopServing(channel);
    runCoroutine(adapter.prepareVoice(QStringLiteral("voice.ava")));
    adapter.mark(QStringLiteral("stop_done"));
    runPendingEvents();
}

} // namespace
} // namespace kelmora::test
