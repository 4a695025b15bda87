/*
 * Checks the service that stands between speech input callers and the permissions, the recogniser
 * and the tutor's speech. Most calls are passed on and are checked by what the scripted fakes
 * recorded. Interrupting the tutor has a rule of its own: the host must confirm the stop within
 * one second, or the hand-off fails and a diagnostic is saved. Time comes from a virtual clock, so
 * the limit is tested to the millisecond without waiting.
 */
#include "app/channels/contracts/external_capability_failure.h"
#include "app/speech/input/speech_input_service.h"
#include "tests/support/pending_events.h"
#include "tests/support/qt_printers.h"
#include "tests/support/run_coroutine.h"
#include "tests/support/scripted_speech_input_world.h"
#include "tests/support/speech_input_fakes.h"
#include "tests/support/task_probe.h"
#include "tests/support/virtual_clock.h"

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

using namespace std::chrono_literals;

// Inheriting the world gives each test a freshly built service with its fakes, reachable by plain
// member names from the test bodies.
class SpeechInputServiceTest : public ::testing::Test, protected ScriptedSpeechInputWorld {
protected:
};

// The speech would go on until stopped, so its being done shows that the stop took effect. A
// confirmed stop leaves no diagnostic behind.
TEST_F(SpeechInputServiceTest, InterruptingAConfirmedStopCompletesAndRecordsNothing)
{
    const TaskProbe<void> speaking = hostedOutput.speakUntilStopped();
    runCoroutine(speechInput.interruptTutorSpeech());
    EXPECT_TRUE(hostedOutput.host.methods(hostedOutput.channel).contains(QStringLiteral("stop")));
    EXPECT_TRUE(speaking.isDone());
    EXPECT_TRUE(speechDiagnostics.saved.isEmpty());
}

TEST_F(SpeechInputServiceTest, AStopTheHostNeverConfirmsFailsTheHandOffAfterASecondAndRecordsIt)
{
    const TaskProbe<void> speaking = hostedOutput.speakUntilStopped();
    // The host receives the stop but its answer is held back, so only the time limit can end the
    // wait.
    hostedOutput.host.hold(hostedOutput.channel, QStringLiteral("stop"));
    TaskProbe<void> interrupting(speechInput.interruptTutorSpeech());
    runPendingEvents();
    // One millisecond short of the limit the hand-off must still be waiting; the next step brings
    // the total to 1000 ms and ends it.
    clock.advance(999ms);
    runPendingEvents();
    EXPECT_FALSE(interrupting.isDone());
    clock.advance(1ms);
    runPendingEvents();
    ASSERT_TRUE(interrupting.failedWith<SpeechRecognitionTimeout>());
    // The text joins the domain and the reason with a dot, the same two values that the diagnostic
    // below stores separately.
    EXPECT_EQ(interrupting.failureText(),
              QStringLiteral("ExternalCapabilityFailure(speech_recognition_timeout.tts_handoff)"));
    ASSERT_EQ(speechDiagnostics.saved.size(), 1);
    const SpeechRecognitionFailureDiagnostic& diagnostic = speechDiagnostics.saved.first();
    // The hand-off is filed under the start stage, as a part of beginning recognition.
    EXPECT_EQ(diagnostic.failure.stage, QStringLiteral("start"));
    EXPECT_EQ(diagnostic.failure.domain, QStringLiteral("speech_recognition_timeout"));
    EXPECT_EQ(diagnostic.failure.reason, QStringLiteral("tts_handoff"));
    EXPECT_EQ(diagnostic.waited, 1s);
}

TEST_F(SpeechInputServiceTest, ConversationAuthorisationAsksForBothInOrder)
{
    // Each row gives the microphone answer, the speech recognition answer and the expected result,
    // which is true only when both are granted.
    const std::tuple<bool, bool, bool> cases[]{
        {true, true, true}, {false, true, false}, {true, false, false}, {false, false, false}};
    for (const auto& [microphoneGranted, recognitionGranted, expected] : cases) {
        permissions.microphoneGranted = microphoneGranted;
        permissions.speechRecognitionGranted = recognitionGranted;
        permissions.calls.clear();
        EXPECT_EQ(runCoroutine(speechInput.ensureConversationAuthorized()), expected);
        // The same two calls are expected in each row, so a refused microphone does not cut the
        // second question short.
        EXPECT_EQ(permissions.calls,
                  (QStringList{QStringLiteral("ensureMicrophoneAuthorized"),
                               QStringLiteral("ensureSpeechRecognitionAuthorized")}));
    }
}

TEST_F(SpeechInputServiceTest, ForwardsStatusReadsSettingsAndRestart)
{
    // Two different values, so that mixing up the two status reads would show.
    permissions.microphone = AudioPermissionStatus::denied;
    permissions.speechRecognition = AudioPermissionStatus::restricted;
    EXPECT_EQ(runCoroutine(speechInput.microphonePermissionStatus()), AudioPermissionStatus::denied);
    EXPECT_EQ(runCoroutine(speechInput.speechRecognitionPermissionStatus()), AudioPermissionStatus::restricted);
    runCoroutine(speechInput.openMicrophoneSettings());
    runCoroutine(speechInput.openSpeechRecognitionSettings());
    runCoroutine(speechInput.openDictationSettings());
    runCoroutine(speechInput.restartApplication());
    // Skips the first two entries, which belong to the status reads above, and compares the rest
    // in call order.
    EXPECT_EQ(permissions.calls.mid(2),
              (QStringList{QStringLiteral("openMicrophoneSettings"), QStringLiteral("openSpeechRecognitionSettings"),
                           QStringLiteral("openDictationSettings"), QStringLiteral("restartApplication")}));
}

// A start and a stop carry the dialect in and the transcript out, and a cancel after the finished
// stop must still complete.
TEST_F(SpeechInputServiceTest, RecognitionGoesThroughTheBoundedSteps)
{
    recognition.transcript = QStringLiteral("hello");
    runCoroutine(speechInput.startRecognition(EnglishDialect::uk));
    EXPECT_EQ(runCoroutine(speechInput.stopRecognition()).transcript, QStringLiteral("hello"));
    runCoroutine(speechInput.cancelRecognition());
    EXPECT_EQ(recognition.dialects, QList<EnglishDialect>{EnglishDialect::uk});
    // Compares addresses: callers get the recogniser itself as the source of snapshots, not a
    // wrapper around it.
    EXPECT_EQ(&speechInput.recognitionSnapshots(), &recognition);
}

} // namespace
} // namespace kelmora::test
