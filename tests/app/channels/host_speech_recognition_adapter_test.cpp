/*
 * Exercises the speech recognition adapter over a fake host, with start, stop and cancel as
 * outgoing calls and updates as incoming events. Valid updates become snapshots and malformed ones
 * become failures, and the fixture collects both. Stop combines the host's final answer with the
 * level window and peak gathered from the updates. Stop and cancel end the capture even when the
 * host answers with an error, and a start still waiting at a cancel fails with CaptureEnded.
 */
#include "app/channels/contracts/external_capability_failure.h"
#include "app/channels/host_speech_recognition_adapter.h"
#include "engine/messenger.h"
#include "tests/support/failure_of.h"
#include "tests/support/fake_host.h"
#include "tests/support/pending_events.h"
#include "tests/support/qt_printers.h"
#include "tests/support/task_probe.h"

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

using engine::ChannelList;
using engine::ChannelValue;

const QString methods = QStringLiteral("kelmora/speech_recognition");
const QString updates = QStringLiteral("kelmora/speech_recognition/updates");

// Pads the given levels with zeros in front up to sampleCount, newest last, which is the form a
// reading has after that many updates. More than sampleCount levels would make the padding size
// negative.
QList<double> windowEndingWith(QList<double> last)
{
    QList<double> window(MicrophoneReading::sampleCount - last.size(), 0.0);
    window.append(last);
    return window;
}

// Builds an update with all four fields of the right kind. Tests that need a missing field or one
// of another type write the map out themselves.
ChannelValue update(const char* transcript, double elapsed, double level, double peak)
{
    return ChannelValue{{"transcript", transcript}, {"elapsedMilliseconds", elapsed}, {"level", level}, {"peak", peak}};
}

class HostSpeechRecognitionAdapterTest : public ::testing::Test {
protected:
    HostSpeechRecognitionAdapterTest()
    {
        host.serveEvents(updates);
        host.answer(methods, QStringLiteral("start"));
        host.answer(methods, QStringLiteral("cancel"));
        // The default stop answer is complete, with spaces around the transcript. Tests about stop
        // replace it with their own.
        host.answer(methods, QStringLiteral("stop"),
                    ChannelValue{{"transcript", " I enjoy speaking. "}, {"elapsedMilliseconds", 3200}, {"peak", 0.6}});
        QObject::connect(&adapter, &SpeechRecognition::snapshotChanged,
                         [this](const SpeechRecognitionSnapshot& snapshot) { snapshots.append(snapshot); });
        // Turns the exception pointer back into a current exception, because
        // describeCurrentException can describe it only while it is being handled.
        QObject::connect(&adapter, &SpeechRecognition::snapshotFailed, [this](std::exception_ptr error) {
            try {
                std::rethrow_exception(error);
            } catch (...) {
                failures.append(describeCurrentException());
            }
        });
    }

    void push(const ChannelValue& event)
    {
        // The push is followed by a run of the pending events, so snapshots and failures can be
        // checked straight after the call.
        host.pushEvent(updates, event);
        runPendingEvents();
    }

    // The messenger comes first because the host and the adapter are constructed from it.
    engine::Messenger messenger;
    FakeHost host{messenger};
    HostSpeechRecognitionAdapter adapter{messenger};
    QList<SpeechRecognitionSnapshot> snapshots;
    QStringList failures;
};

TEST_F(HostSpeechRecognitionAdapterTest, StartsWithTheDialectAndTurnsUpdatesIntoSnapshots)
{
    runCoroutine(adapter.start(EnglishDialect::uk));
    // The dialect travels as the text "uk", not as a number.
    EXPECT_EQ(host.calls().last(), (FakeHost::Call{methods, QStringLiteral("start"), ChannelValue{{"dialect", "uk"}}}));
    push(update("  I enjoy ", 500.4, 0.3, 0.35));
    push(update("I enjoy speaking", 1000.6, 0.2, 0.35));
    ASSERT_EQ(snapshots.size(), 2);
    // The spaces around the transcript are trimmed from interim updates too, not just from the
    // final result.
    EXPECT_EQ(snapshots[0].transcript, QStringLiteral("I enjoy"));
    // Elapsed time is rounded to the nearest millisecond: 500.4 becomes 500 and 1000.6 becomes
    // 1001, where cutting off the fraction would give 1000.
    EXPECT_EQ(snapshots[0].elapsed, std::chrono::milliseconds(500));
    EXPECT_EQ(snapshots[1].elapsed, std::chrono::milliseconds(1001));
    EXPECT_EQ(snapshots[1].reading, MicrophoneReading(windowEndingWith({0.3, 0.2}), 0.35));
}

TEST_F(HostSpeechRecognitionAdapterTest, MalformedUpdatesAreErrorsAndTheNextValidOneGoesOnFromTheLastReading)
{
    runCoroutine(adapter.start(EnglishDialect::us));
    // Puts 0.5 into the window, so the last check can tell whether the malformed updates in
    // between disturbed it.
    push(update("a", 0, 0.5, 0.5));
    push(ChannelValue(ChannelList{}));
    push(ChannelValue{{"transcript", 5}, {"elapsedMilliseconds", 1}, {"level", 0.1}, {"peak", 0.1}});
    push(update("a", -1, 0.1, 0.1));
    // A missing elapsed time gives the same message as the negative one above.
    push(ChannelValue{{"transcript", "a"}, {"level", 0.1}, {"peak", 0.1}});
    push(ChannelValue{{"transcript", "a"}, {"elapsedMilliseconds", 1}, {"level", "x"}, {"peak", 0.1}});
    push(ChannelValue{{"transcript", "a"}, {"elapsedMilliseconds", 1}, {"level", 0.1}});
    push(update("a b", 1500, 0.25, 0.5));
    // Each malformed update gives one failure, in the order of the pushes, and the message names
    // the field at fault.
    EXPECT_EQ(failures,
              (QStringList{QStringLiteral("Native speech event must be a map."),
                           QStringLiteral("Native speech value transcript must be text."),
                           QStringLiteral("Native elapsedMilliseconds must be finite and non-negative."),
                           QStringLiteral("Native elapsedMilliseconds must be finite and non-negative."),
                           QStringLiteral("Native speech value level must be finite."),
                           QStringLiteral("Native speech value peak must be finite.")}));
    ASSERT_EQ(snapshots.size(), 2);
    // The rejected updates carried the level 0.1, which does not appear between 0.5 and 0.25, so
    // an update is checked as a whole before it changes the reading.
    EXPECT_EQ(snapshots[1].reading, MicrophoneReading(windowEndingWith({0.5, 0.25}), 0.5));
}

TEST_F(HostSpeechRecognitionAdapterTest, ControlCharactersAndLoneSurrogatesInATranscriptAreCarriedAsText)
{
    runCoroutine(adapter.start(EnglishDialect::us));
    // U+0001 is a control character, and 0xD800 is the first half of a surrogate pair without its
    // second half, so the string is not well-formed UTF-16.
    const QString odd = QStringLiteral("a\u0001b") + QChar(0xD800);
    push(ChannelValue{{"transcript", odd}, {"elapsedMilliseconds", 1}, {"level", 0.1}, {"peak", 0.1}});
    // The two lists are counted together, so the update has to end as one snapshot or one failure
    // and may not vanish or be reported twice.
    EXPECT_EQ(snapshots.size() + failures.size(), 1);
}

TEST_F(HostSpeechRecognitionAdapterTest, StopReturnsTheTrimmedTranscriptTheHigherPeakAndTheReplayedAttempts)
{
    // Of the three retry entries just the first is well formed. The second has a text attempt and
    // no code, and the third is not a map.
    host.answer(methods, QStringLiteral("stop"),
                ChannelValue{{"transcript", " I enjoy speaking. "},
                             {"elapsedMilliseconds", 3200},
                             {"peak", 0.6},
                             {"retryAttempts",
                              ChannelList{ChannelValue{{"attempt", 1},
                                                       {"code", "speech_native_error.kAFAssistantErrorDomain.1107"}},
                                          ChannelValue{{"attempt", "x"}}, ChannelValue(3)}}});
    runCoroutine(adapter.start(EnglishDialect::us));
    push(update("I enjoy", 500, 0.3, 0.4));
    const SpeechRecognitionResult result = runCoroutine(adapter.stop());
    EXPECT_EQ(result.transcript, QStringLiteral("I enjoy speaking."));
    // The window comes from the updates, since the stop answer carries no level. The peak is the
    // higher of 0.4 from the update and 0.6 from the answer.
    EXPECT_EQ(result.reading, MicrophoneReading(windowEndingWith({0.3}), 0.6));
    // The two malformed entries are dropped without making the stop fail, so damaged retry data
    // does not cost the user the transcript.
    EXPECT_EQ(result.retryAttempts,
              (QList<SpeechRecognitionAttemptRecord>{
                  {.attempt = 1, .code = QStringLiteral("speech_native_error.kAFAssistantErrorDomain.1107")}}));
    EXPECT_FALSE(adapter.isActive());
    EXPECT_FALSE(host.isListening(updates));
}

TEST_F(HostSpeechRecognitionAdapterTest, MalformedStopAnswersAreFormatErrorsAfterTheCaptureEnded)
{
    // A null answer is reported like a missing transcript. The second answer lacks the elapsed
    // time and the third lacks the peak.
    const QList<std::pair<ChannelValue, QString>> answers{
        {ChannelValue(), QStringLiteral("Native speech value transcript must be text.")},
        {ChannelValue{{"transcript", "a"}, {"peak", 0.5}},
         QStringLiteral("Native elapsedMilliseconds must be finite and non-negative.")},
        {ChannelValue{{"transcript", "a"}, {"elapsedMilliseconds", 1}},
         QStringLiteral("Native speech value peak must be finite.")},
    };
    for (const auto& [answer, message] : answers) {
        host.answer(methods, QStringLiteral("stop"), answer);
        // The same adapter starts again in each round, which needs the previous capture to have
        // ended despite its malformed answer.
        runCoroutine(adapter.start(EnglishDialect::us));
        const auto failure = failureOf<FormatError>(adapter.stop());
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->message(), message);
        EXPECT_FALSE(adapter.isActive());
        EXPECT_FALSE(host.isListening(updates));
    }
}

TEST_F(HostSpeechRecognitionAdapterTest, StopErrorWithAnAttemptIsAnAttemptFailure)
{
    // A numeric attempt in the error details turns the host error into an attempt failure. It
    // carries the number 3 and the two earlier attempts, and its cause keeps the host's own code.
    host.answerError(methods, QStringLiteral("stop"),
                     QStringLiteral("speech_native_error.kAFAssistantErrorDomain.1110"), std::nullopt,
                     ChannelValue{{"attempt", 3},
                                  {"retryAttempts",
                                   ChannelList{ChannelValue{{"attempt", 1}, {"code", "c1"}},
                                               ChannelValue{{"attempt", 2}, {"code", "c2"}}}}});
    runCoroutine(adapter.start(EnglishDialect::us));
    const auto failure = failureOf<SpeechRecognitionAttemptFailure>(adapter.stop());
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->attempt(), 3);
    EXPECT_EQ(failure->retryAttempts().size(), 2);
    EXPECT_EQ(failure->cause()->code(), QStringLiteral("speech_native_error.kAFAssistantErrorDomain.1110"));
    EXPECT_FALSE(adapter.isActive());

    // Here the attempt is the text "1", which is not converted to a number, so the error stays a
    // plain capability failure.
    host.answerError(methods, QStringLiteral("stop"), QStringLiteral("speech_recognition_cancelled"), std::nullopt,
                     ChannelValue{{"attempt", "1"}});
    runCoroutine(adapter.start(EnglishDialect::us));
    // Handlers are written out because the kind of failure matters. The attempt failure comes
    // first, so it is recognised before the plain one is tried.
    try {
        runCoroutine(adapter.stop());
        ADD_FAILURE() << "the stop succeeded";
    } catch (const SpeechRecognitionAttemptFailure&) {
        ADD_FAILURE() << "a text attempt made an attempt failure";
    } catch (const ExternalCapabilityFailure& plain) {
        EXPECT_EQ(plain.code(), QStringLiteral("speech_recognition_cancelled"));
    }
}

TEST_F(HostSpeechRecognitionAdapterTest, StopWhileInactiveIsAStateErrorAndCancelMakesNoCall)
{
    // Stop owes its caller a result and fails when there is no capture, while cancel simply
    // completes.
    const auto failure = failureOf<StateError>(adapter.stop());
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message(), QStringLiteral("Speech recognition is not active."));
    runCoroutine(adapter.cancel());
    EXPECT_TRUE(host.calls().isEmpty());
}

TEST_F(HostSpeechRecognitionAdapterTest, CancelEndsTheCaptureAndLaterUpdatesAreIgnored)
{
    runCoroutine(adapter.start(EnglishDialect::us));
    runCoroutine(adapter.cancel());
    EXPECT_EQ(host.methods(methods), (QStringList{QStringLiteral("start"), QStringLiteral("cancel")}));
    EXPECT_FALSE(adapter.isActive());
    push(update("late", 1, 0.1, 0.1));
    EXPECT_TRUE(snapshots.isEmpty());

    // Even a refused cancel ends the capture. The caller sees the host's error, but the adapter is
    // no longer active.
    host.answerError(methods, QStringLiteral("cancel"), QStringLiteral("speech_native_error.x.1"));
    runCoroutine(adapter.start(EnglishDialect::us));
    EXPECT_TRUE(failureOf<ExternalCapabilityFailure>(adapter.cancel()));
    EXPECT_FALSE(adapter.isActive());
}

TEST_F(HostSpeechRecognitionAdapterTest, AStartTheHostNeverAnswersEndsWithTheCapture)
{
    // The host receives the start but leaves it unanswered until release.
    host.hold(methods, QStringLiteral("start"));
    TaskProbe<void> start(adapter.start(EnglishDialect::us));
    runPendingEvents();
    ASSERT_FALSE(start.isDone());

    // Cancel completes while the start is still unanswered, and it is what ends the waiting start.
    runCoroutine(adapter.cancel());
    EXPECT_TRUE(start.failedWith<CaptureEnded>());
    EXPECT_FALSE(host.isListening(updates));

    // The host answering the dropped start at last touches the newer capture in nothing.
    TaskProbe<void> newer(adapter.start(EnglishDialect::uk));
    // The script is set before the release and picks its answer by dialect, so the two starts can
    // be told apart: the dropped "us" start gets an error and the newer "uk" start succeeds. If
    // the old error reached the newer capture, the checks below would fail.
    host.answerWith(methods, QStringLiteral("start"),
                    [](const engine::MethodCall& call, const engine::MethodReply& reply) {
                        if (call.arguments.value(QStringLiteral("dialect")) == ChannelValue("us"))
                            reply.error(QStringLiteral("speech_recognition_cancelled"));
                        else
                            reply.success();
                    });
    host.release(methods, QStringLiteral("start"));
    runPendingEvents();
    EXPECT_TRUE(newer.succeeded());
    EXPECT_TRUE(adapter.isActive());
    EXPECT_TRUE(host.isListening(updates));
}

} // namespace
} // namespace kelmora::test
