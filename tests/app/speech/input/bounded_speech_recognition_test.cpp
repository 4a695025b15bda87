/*
 * Drives BoundedSpeechRecognition on a virtual clock to check that start, stop and cancel each end
 * by a deadline even when the recogniser never answers. The first fixture runs it over the real
 * host adapter and a fake host, whose held answers stand for slow replies and whose call list
 * shows which releases were sent. The second swaps in a scripted recogniser, so that the wrapper's
 * own handling of late starts can be counted. A timeout is expected to leave a saved diagnostic
 * and, for start and stop, to send a cancel to the host.
 */
#include "app/channels/contracts/external_capability_failure.h"
#include "app/channels/host_speech_recognition_adapter.h"
#include "app/speech/input/bounded_speech_recognition.h"
#include "engine/messenger.h"
#include "tests/support/fake_host.h"
#include "tests/support/pending_events.h"
#include "tests/support/qt_printers.h"
#include "tests/support/recording_diagnostic_store.h"
#include "tests/support/run_coroutine.h"
#include "tests/support/speech_input_fakes.h"
#include "tests/support/task_probe.h"
#include "tests/support/virtual_clock.h"

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

using engine::ChannelList;
using engine::ChannelValue;
using namespace std::chrono_literals;

// The first two strings name channels, and the three after them are methods on the first channel.
// host.methods(methods) lists the calls in the order they reached the host, which is how the tests
// tell whether a cancel was sent and how often.
const QString methods = QStringLiteral("kelmora/speech_recognition");
const QString updates = QStringLiteral("kelmora/speech_recognition/updates");
const QString start = QStringLiteral("start");
const QString stop = QStringLiteral("stop");
const QString cancel = QStringLiteral("cancel");

TEST(SpeechRecognitionLimits, TheStopDeadlineGrowsWithTheRecordingAboveThreeSeconds)
{
    // Up to 3 s the deadline stays at 19 s; beyond that each extra unit of recording adds three.
    // So 3.5 s gives 19 + 1.5 = 20.5 s and 10 s gives 19 + 21 = 40 s. The last case is one
    // microsecond over the limit and adds exactly three, which shows that there is no jump and no
    // loss of precision at the boundary.
    const std::pair<std::chrono::microseconds, std::chrono::microseconds> cases[]{
        {0s, 19s}, {3s, 19s}, {3500ms, 20500ms}, {10s, 40s}, {std::chrono::microseconds(3000001), 19000003us}};
    for (const auto& [recording, deadline] : cases)
        EXPECT_EQ(speechRecognitionLimits.finalizationFor(recording), deadline) << recording.count();
}

TEST(SpeechRecognitionLimits, TheFactorIsRoundedUpToTheNextMicrosecond)
{
    // With no spacing and no minimum, the result is the factor alone: 3 × 1.5 = 4.5, which becomes
    // 5. Rounding down would cut the allowance short.
    const SpeechRecognitionRetryAllowance allowance{.attempts = 1, .spacing = 0us, .factor = 1.5, .minimum = 0us};
    EXPECT_EQ(allowance.forRecording(3us), 5us);
}

class BoundedSpeechRecognitionTest : public ::testing::Test {
protected:
    // By default the host answers each method at once. A test that needs a slow or failing host
    // replaces the answer with hold(), answer() or answerError() before the step it concerns.
    BoundedSpeechRecognitionTest()
    {
        host.serveEvents(updates);
        host.answer(methods, start);
        host.answer(methods, cancel);
        host.answer(methods, stop, ChannelValue{{"transcript", "hi"}, {"elapsedMilliseconds", 10}, {"peak", 0.5}});
    }

    // Moving the clock only makes deadlines due. The pending events must run as well, so that the
    // waiting coroutines resume and finish their follow-up work before the next check.
    void advance(std::chrono::milliseconds duration)
    {
        clock.advance(duration);
        runPendingEvents();
    }

    const SpeechRecognitionFailureDiagnostic& onlyDiagnostic() const
    {
        // A failed EXPECT lets the function go on to its return value; the ASSERT macros work only
        // in functions that return void.
        EXPECT_EQ(diagnostics.saved.size(), 1);
        return diagnostics.saved.first();
    }

    // The order of these members matters: the host and the adapter are built on the messenger, and
    // the wrapper on the adapter, the store and the clock. Destruction runs in reverse, so the
    // wrapper goes before what it uses.
    engine::Messenger messenger;
    FakeHost host{messenger};
    HostSpeechRecognitionAdapter adapter{messenger};
    RecordingDiagnosticStore diagnostics;
    VirtualClock clock;
    BoundedSpeechRecognition bounded{{.recognition = adapter, .diagnostics = diagnostics, .clock = clock}};
};

TEST_F(BoundedSpeechRecognitionTest, StepsWithinTheirDeadlinesPassThroughAndRecordNothing)
{
    // One instance is used for two recordings in a row, which shows that both a stop and a cancel
    // leave it ready for the next start.
    runCoroutine(bounded.start(EnglishDialect::us));
    EXPECT_EQ(runCoroutine(bounded.stop()).transcript, QStringLiteral("hi"));
    runCoroutine(bounded.start(EnglishDialect::us));
    runCoroutine(bounded.cancel());
    EXPECT_TRUE(diagnostics.saved.isEmpty());
    EXPECT_EQ(host.methods(methods), (QStringList{start, stop, start, cancel}));
}

TEST_F(BoundedSpeechRecognitionTest, AStartTheHostConfirmsTooLateIsReleasedAndLeavesNoSubscription)
{
    host.hold(methods, start);
    TaskProbe<void> starting(bounded.start(EnglishDialect::us));
    // One millisecond before the 6 s deadline the start must still be waiting; the next step
    // reaches it exactly.
    advance(5999ms);
    EXPECT_FALSE(starting.isDone());
    advance(1ms);
    ASSERT_TRUE(starting.failedWith<SpeechRecognitionTimeout>());
    try {
        // Rethrowing gives access to the fields of the typed exception. The code is the
        // diagnostic's domain and reason joined by a dot.
        std::rethrow_exception(starting.failure());
    } catch (const SpeechRecognitionTimeout& timeout) {
        EXPECT_EQ(timeout.code(), QStringLiteral("speech_recognition_timeout.recognizer_start"));
        EXPECT_EQ(timeout.waited(), 6s);
    }
    const auto& diagnostic = onlyDiagnostic();
    EXPECT_EQ(diagnostic.failure.stage, QStringLiteral("start"));
    EXPECT_EQ(diagnostic.failure.domain, QStringLiteral("speech_recognition_timeout"));
    EXPECT_EQ(diagnostic.failure.reason, QStringLiteral("recognizer_start"));
    EXPECT_EQ(diagnostic.waited, 6s);
    EXPECT_EQ(host.methods(methods), (QStringList{start, cancel}));
    EXPECT_FALSE(adapter.isActive());

    // The host now confirms the start that was already given up. The cancel had been answered
    // before, so no second one is sent, and the late answer must not bring the adapter back to
    // life or leave it subscribed to updates.
    host.release(methods, start);
    advance(1s);
    EXPECT_EQ(host.methods(methods), (QStringList{start, cancel}));
    EXPECT_FALSE(adapter.isActive());
    EXPECT_FALSE(host.isListening(updates));

    // A new start must work after the timeout, so the abandoned one may not block the adapter.
    runCoroutine(bounded.start(EnglishDialect::uk));
    EXPECT_TRUE(adapter.isActive());
}

TEST_F(BoundedSpeechRecognitionTest, ALateConfirmationWhileTheReleaseIsPendingIsReleasedAgain)
{
    host.hold(methods, start);
    // Holding the cancel too keeps the release unfinished when the late start confirmation
    // arrives. The first cancel may have reached the host before the recording began, so a second
    // one is expected.
    host.hold(methods, cancel);
    TaskProbe<void> starting(bounded.start(EnglishDialect::us));
    advance(6s);
    ASSERT_TRUE(starting.failedWith<SpeechRecognitionTimeout>());
    host.release(methods, start);
    runPendingEvents();
    EXPECT_EQ(host.methods(methods), (QStringList{start, cancel, cancel}));
    host.release(methods, cancel);
    runPendingEvents();
    EXPECT_FALSE(adapter.isActive());
    EXPECT_FALSE(host.isListening(updates));
}

TEST_F(BoundedSpeechRecognitionTest, TheStopDeadlineFollowsTheRecordingTime)
{
    runCoroutine(bounded.start(EnglishDialect::us));
    // The recording lasts 10 s on the virtual clock, which sets the deadline of the stop to 40 s,
    // as in the table of limits.
    advance(10s);
    host.hold(methods, stop);
    TaskProbe<SpeechRecognitionResult> stopping(bounded.stop());
    advance(39999ms);
    EXPECT_FALSE(stopping.isDone());
    advance(1ms);
    ASSERT_TRUE(stopping.failedWith<SpeechRecognitionTimeout>());
    EXPECT_EQ(onlyDiagnostic().failure.reason, QStringLiteral("recognizer_stop"));
    EXPECT_EQ(onlyDiagnostic().failure.stage, QStringLiteral("stop"));
    EXPECT_EQ(onlyDiagnostic().waited, 40s);
    EXPECT_EQ(host.methods(methods), (QStringList{start, stop, cancel}));
    EXPECT_FALSE(adapter.isActive());
    // The stop is still unanswered at the end, so the cancel went out without waiting for it.
    EXPECT_EQ(host.heldCount(methods, stop), 1);
}

TEST_F(BoundedSpeechRecognitionTest, ACancelTheHostNeverConfirmsIsRecordedAndCompletes)
{
    runCoroutine(bounded.start(EnglishDialect::us));
    host.hold(methods, cancel);
    TaskProbe<void> cancelling(bounded.cancel());
    // Cancel differs from start and stop here: running out of time is recorded, but the caller
    // sees success, and no second cancel follows.
    advance(4s);
    EXPECT_TRUE(cancelling.succeeded());
    EXPECT_EQ(onlyDiagnostic().failure.reason, QStringLiteral("recognizer_cancel"));
    EXPECT_EQ(onlyDiagnostic().failure.stage, QStringLiteral("cancel"));
    EXPECT_EQ(host.methods(methods), (QStringList{start, cancel}));
}

TEST_F(BoundedSpeechRecognitionTest, ReplayedAttemptsOfAStopAreRecordedOneByOne)
{
    // The stop succeeds, but its answer lists earlier attempts. The first item is well formed; the
    // second has a text as its number and no code. One saved diagnostic means that the malformed
    // item is skipped without failing the stop.
    host.answer(methods, stop,
                ChannelValue{{"transcript", "hi"},
                             {"elapsedMilliseconds", 10},
                             {"peak", 0.5},
                             {"retryAttempts",
                              ChannelList{ChannelValue{{"attempt", 1},
                                                       {"code", "speech_native_error.kAFAssistantErrorDomain.1107"}},
                                          ChannelValue{{"attempt", "x"}}}}});
    runCoroutine(bounded.start(EnglishDialect::us));
    runCoroutine(bounded.stop());
    const auto& diagnostic = onlyDiagnostic();
    EXPECT_EQ(diagnostic.failure.stage, QStringLiteral("stop"));
    EXPECT_EQ(diagnostic.failure.kind, SpeechRecognitionFailureKind::transient);
    EXPECT_EQ(diagnostic.attempt, 1);
    // An attempt that failed inside the host was not ended by a deadline, so there is no waiting
    // time to record.
    EXPECT_FALSE(diagnostic.waited);
}

TEST_F(BoundedSpeechRecognitionTest, AFailedNativeAttemptRecordsItsReplaysAndPropagates)
{
    host.answerError(methods, stop, QStringLiteral("speech_native_error.kAFAssistantErrorDomain.1110"), std::nullopt,
                     ChannelValue{{"attempt", 3},
                                  {"retryAttempts",
                                   ChannelList{ChannelValue{{"attempt", 1}, {"code", "a"}},
                                               ChannelValue{{"attempt", 2}, {"code", "b"}}}}});
    runCoroutine(bounded.start(EnglishDialect::us));
    TaskProbe<SpeechRecognitionResult> stopping(bounded.stop());
    runPendingEvents();
    EXPECT_TRUE(stopping.failedWith<SpeechRecognitionAttemptFailure>());
    // The error belongs to attempt 3, and the two attempts listed in its details are saved. The
    // third is not saved here: it reaches the caller as the exception.
    ASSERT_EQ(diagnostics.saved.size(), 2);
    EXPECT_EQ(diagnostics.saved[0].attempt, 1);
    EXPECT_EQ(diagnostics.saved[1].attempt, 2);
}

TEST_F(BoundedSpeechRecognitionTest, AFailingDiagnosticWriteChangesNothingTheCallerSees)
{
    diagnostics.failing = true;
    host.hold(methods, start);
    TaskProbe<void> starting(bounded.start(EnglishDialect::us));
    advance(6s);
    EXPECT_TRUE(starting.failedWith<SpeechRecognitionTimeout>());

    // There is nothing to compare: the call has to complete although the store fails. The reason
    // is none of the wrapper's own three, so recordTimeout also takes timeouts that arise
    // elsewhere.
    runCoroutine(bounded.recordTimeout(SpeechRecognitionTimeout(QStringLiteral("tts_handoff"), 1s)));
}

TEST_F(BoundedSpeechRecognitionTest, HostRefusalsPassThroughUnchanged)
{
    host.answerError(methods, start, QStringLiteral("audio_input_busy"));
    TaskProbe<void> starting(bounded.start(EnglishDialect::us));
    runPendingEvents();
    EXPECT_TRUE(starting.failedWith<ExternalCapabilityFailure>());
    EXPECT_FALSE(starting.failedWith<SpeechRecognitionTimeout>());
    EXPECT_TRUE(diagnostics.saved.isEmpty());
    // Going past the 6 s deadline shows that the refused start left no timer behind that would
    // still send a cancel.
    advance(10s);
    EXPECT_EQ(host.methods(methods), QStringList{start});
}

TEST_F(BoundedSpeechRecognitionTest, AStepUnderWayWhenTheRecognitionGoesAwayNeitherRecordsNorReleases)
{
    host.hold(methods, start);
    auto shortLived = std::make_unique<BoundedSpeechRecognition>(
        BoundedSpeechRecognition::Dependencies{.recognition = adapter, .diagnostics = diagnostics, .clock = clock});
    TaskProbe<void> starting(shortLived->start(EnglishDialect::us));
    // The wrapper is destroyed while its start is waiting. The caller still gets the timeout, but
    // the step must not touch the destroyed object, so nothing is saved and no cancel is sent.
    shortLived.reset();
    advance(6s);
    EXPECT_TRUE(starting.failedWith<SpeechRecognitionTimeout>());
    EXPECT_TRUE(diagnostics.saved.isEmpty());
    EXPECT_EQ(host.methods(methods), QStringList{start});
}

class LateStartReleaseTest : public ::testing::Test {
protected:
    // Brings a test to the point where the start has timed out and the first cancel has been made.
    // The start itself stays open in recognition.heldStarts, so the test can confirm it later.
    void startTimesOut()
    {
        recognition.holdStarts = true;
        TaskProbe<void> starting(bounded.start(EnglishDialect::us));
        clock.advance(6s);
        runPendingEvents();
        ASSERT_TRUE(starting.failedWith<SpeechRecognitionTimeout>());
        ASSERT_EQ(recognition.cancelCalls, 1);
    }

    ScriptedSpeechRecognition recognition;
    RecordingDiagnosticStore diagnostics;
    VirtualClock clock;
    BoundedSpeechRecognition bounded{{.recognition = recognition, .diagnostics = diagnostics, .clock = clock}};
};

TEST_F(LateStartReleaseTest, AStartConfirmedAfterItsDeadlineIsReleasedOnceMore)
{
    startTimesOut();
    // The late confirmation makes the recogniser active after the first cancel, so one more cancel
    // is needed to free it.
    recognition.heldStarts[0].complete();
    runPendingEvents();
    EXPECT_EQ(recognition.cancelCalls, 2);
    EXPECT_FALSE(recognition.active);
}

TEST_F(LateStartReleaseTest, ALateConfirmationLeavesANewerStartAlone)
{
    startTimesOut();
    recognition.holdStarts = false;
    // A second start succeeds before the first one is confirmed. A cancel sent for the old start
    // would now end the new recording, so the count has to stay at one.
    runCoroutine(bounded.start(EnglishDialect::uk));
    recognition.heldStarts[0].complete();
    runPendingEvents();
    EXPECT_EQ(recognition.cancelCalls, 1);
    EXPECT_TRUE(recognition.active);
}

} // namespace
} // namespace kelmora::test
