/*
 * Drives one dictation session through start, stop, cancel, dispose and replay against scripted
 * permissions, a scripted recogniser and a hosted speech output. A start has to get both
 * permissions and silence the tutor before recognition begins. Several tests hold one of these
 * steps open, cancel or overtake the attempt, and release the step late, to show that a stale
 * attempt cannot disturb its successor. The fixture logs each status the session announces, so
 * tests can check the path as well as the final state.
 */
#include "app/channels/contracts/external_capability_failure.h"
#include "app/speech/input/bounded_speech_recognition.h"
#include "app/speech/input/profile_speech_input_session.h"
#include "tests/support/failure_of.h"
#include "tests/support/pending_events.h"
#include "tests/support/recording_diagnostic_store.h"
#include "tests/support/run_coroutine.h"
#include "tests/support/speech_input_fakes.h"
#include "tests/support/task_probe.h"
#include "tests/support/virtual_clock.h"

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

using Status = ProfileSpeechInputStatus;

// Member order matters here: the bounded recogniser is built from the recogniser, the diagnostics
// and the clock, so those three are declared before it.
class ProfileSpeechInputSessionTest : public ::testing::Test {
protected:
    ProfileSpeechInputSessionTest()
    {
        // Built in the constructor body, when the members it is wired to have already been
        // constructed.
        session = std::make_shared<ProfileSpeechInputSession>(
            ProfileSpeechInputDependencies{.permissions = permissions,
                                           .recognition = bounded,
                                           .speechOutput = hostedOutput.speechOutput,
                                           .interruptTutorSpeech = [this]() -> QCoro::Task<void> {
                                               // Counted before the wait and the throw, so a test
                                               // can see that a hand-off has begun while it is
                                               // still held or about to fail.
                                               ++interruptions;
                                               if (heldInterruption) {
                                                   // The copy lives in the coroutine frame. A test
                                                   // resets heldInterruption while this coroutine is
                                                   // still suspended, and awaiting through the optional
                                                   // would then use a destroyed object.
                                                   const SharedCompletion<void> held = *heldInterruption;
                                                   co_await held;
                                               }
                                               // Looked at after the wait, so a held hand-off can
                                               // also end in failure.
                                               if (interruptFailure)
                                                   throw ExternalCapabilityFailure(*interruptFailure);
                                               co_return;
                                           }});
        // Logs announcements, not reads of the state: an attempt that ends without a signal leaves
        // the list empty, which the refused-permission test relies on.
        QObject::connect(session.get(), &ProfileSpeechInputSession::stateChanged,
                         [this](const ProfileSpeechInputState& state) { statuses.append(state.status); });
    }

    // Emits straight from the recogniser, past the session. The same call therefore shows either
    // that the session is listening, because its level moves, or that it is not, because nothing
    // changes.
    void emitSnapshot(double level)
    {
        MicrophoneReading reading = MicrophoneReading::silent().withSample(level, level);
        Q_EMIT recognition.snapshotChanged(
            SpeechRecognitionSnapshot{.transcript = QStringLiteral("ana"), .reading = reading});
    }

    ScriptedAudioPermissions permissions;
    ScriptedSpeechRecognition recognition;
    RecordingDiagnosticStore diagnostics;
    std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
    BoundedSpeechRecognition bounded{{.recognition = recognition, .diagnostics = diagnostics, .clock = *clock}};
    HostedSpeechOutput hostedOutput{clock};
    // Holds the failure code the next hand-offs throw with; empty lets them succeed.
    std::optional<QString> interruptFailure;
    // Set: the tutor's silencing waits until the test completes it.
    std::optional<SharedCompletion<void>> heldInterruption;
    int interruptions = 0;
    std::shared_ptr<ProfileSpeechInputSession> session;
    QList<Status> statuses;
};

// Walks one whole dictation. The result must carry the recogniser's final transcript, not the
// "ana" that the snapshot brought along.
TEST_F(ProfileSpeechInputSessionTest, dictatesWithLiveLevelsAndEndsWithTheTranscript)
{
    recognition.transcript = QStringLiteral("my name is ana");
    runCoroutine(session->start(EnglishDialect::uk));
    EXPECT_EQ(session->state().status, Status::recording);
    EXPECT_EQ(recognition.dialects, QList{EnglishDialect::uk});
    EXPECT_EQ(interruptions, 1);
    EXPECT_EQ(permissions.calls,
              (QStringList{QStringLiteral("ensureMicrophoneAuthorized"),
                           QStringLiteral("ensureSpeechRecognitionAuthorized")}));

    emitSnapshot(0.5);
    EXPECT_EQ(session->state().status, Status::recording);
    EXPECT_GT(session->state().reading.peak(), 0.0);

    const SpeechRecognitionResult result = runCoroutine(session->stop());
    EXPECT_EQ(result.transcript, QStringLiteral("my name is ana"));
    // The first recording comes from the start and the second from the snapshot, because a new
    // level is announced as a state change too. The stop then adds processing and idle.
    EXPECT_EQ(statuses, (QList{Status::recording, Status::recording, Status::processing, Status::idle}));

    // The ended dictation hears no more snapshots.
    emitSnapshot(0.7);
    EXPECT_EQ(session->state().status, Status::idle);
}

// The first pass refuses only the microphone, the second only speech recognition. Neither start
// may throw, announce a status or reach the recogniser.
TEST_F(ProfileSpeechInputSessionTest, aRefusedPermissionEndsQuietly)
{
    for (const bool microphoneRefused : {true, false}) {
        permissions.calls.clear();
        permissions.microphoneGranted = !microphoneRefused;
        permissions.speechRecognitionGranted = microphoneRefused;
        runCoroutine(session->start(EnglishDialect::us));

        // Two calls in both passes: a refused microphone does not spare the user the second
        // question.
        EXPECT_EQ(permissions.calls.size(), 2);
        EXPECT_TRUE(statuses.isEmpty());
        EXPECT_TRUE(recognition.dialects.isEmpty());
        // A refused start must not leave the session listening to the recogniser.
        emitSnapshot(0.5);
        EXPECT_TRUE(statuses.isEmpty());
    }
}

// The unanswered prompt keeps the first start inside its microphone question, a moment when no
// status has changed yet. The second start must still notice the attempt under way and return at
// once.
TEST_F(ProfileSpeechInputSessionTest, aSecondTapWhilePermissionsAreAskedDoesNothing)
{
    SharedCompletion<bool> prompt;
    permissions.microphonePrompt = prompt;
    TaskProbe<void> first(session->start(EnglishDialect::us));
    TaskProbe<void> second(session->start(EnglishDialect::us));
    EXPECT_TRUE(second.succeeded());
    // One call only: the second start asked nothing, and the first has not yet come to the speech
    // recognition question.
    EXPECT_EQ(permissions.calls.size(), 1);

    prompt.complete(true);
    runPendingEvents();
    EXPECT_TRUE(first.succeeded());
    EXPECT_EQ(recognition.dialects.size(), 1);
    EXPECT_EQ(session->state().status, Status::recording);
}

// The cancelled start is still waiting for its prompt when a second one gets through to recording.
// Its late answer must then change nothing.
TEST_F(ProfileSpeechInputSessionTest, aCancelledStartNeitherEndsNorBlocksTheNextOne)
{
    SharedCompletion<bool> prompt;
    permissions.microphonePrompt = prompt;
    TaskProbe<void> cancelled(session->start(EnglishDialect::us));
    runCoroutine(session->cancel());

    // Without the reset the second start would wait on the same unanswered prompt.
    permissions.microphonePrompt.reset();
    runCoroutine(session->start(EnglishDialect::uk));
    EXPECT_EQ(session->state().status, Status::recording);

    // The old attempt now wakes with a granted microphone. It has to finish without an error and
    // without starting recognition, so the only dialect on record stays the second one's.
    prompt.complete(true);
    runPendingEvents();
    EXPECT_TRUE(cancelled.succeeded());
    EXPECT_EQ(recognition.dialects, QList{EnglishDialect::uk});
    EXPECT_EQ(session->state().status, Status::recording);
    emitSnapshot(0.5);
    EXPECT_EQ(session->state().status, Status::recording);
}

// Here the cancel comes after the recogniser was asked to start but before it confirmed. The late
// confirmation must not leave the recogniser running with no session to stop it.
TEST_F(ProfileSpeechInputSessionTest, aLateRecognitionStartOfACancelledAttemptIsReleased)
{
    recognition.holdStarts = true;
    TaskProbe<void> start(session->start(EnglishDialect::us));
    runPendingEvents();
    // An assertion rather than an expectation, because front() on an empty list below would be
    // undefined.
    ASSERT_EQ(recognition.heldStarts.size(), 1);
    runCoroutine(session->cancel());

    recognition.heldStarts.front().complete();
    runPendingEvents();
    EXPECT_TRUE(start.succeeded());
    EXPECT_EQ(session->state().status, Status::idle);
    EXPECT_FALSE(recognition.active);
    // Checks the whole log, since a brief recording status followed by idle would pass the check
    // of the final state.
    EXPECT_FALSE(statuses.contains(Status::recording));
}

// The first start is cancelled while the tutor is being silenced, and a second one records before
// that silencing ends. When the first wakes, its clean-up must not cut the second off from the
// snapshots.
TEST_F(ProfileSpeechInputSessionTest, aStartOvertakenDuringTheHandOffLeavesTheNextOnesLevelsAlone)
{
    SharedCompletion<void> handOff;
    heldInterruption = handOff;
    TaskProbe<void> overtaken(session->start(EnglishDialect::us));
    runPendingEvents();
    ASSERT_EQ(interruptions, 1);
    runCoroutine(session->cancel());
    // Lets the second hand-off pass at once; the first still waits on its own copy of the
    // completion.
    heldInterruption.reset();
    runCoroutine(session->start(EnglishDialect::uk));
    ASSERT_EQ(session->state().status, Status::recording);

    handOff.complete();
    runPendingEvents();
    EXPECT_TRUE(overtaken.succeeded());
    EXPECT_EQ(recognition.dialects, QList{EnglishDialect::uk});
    // The status alone would not reveal a lost subscription, so a fresh level has to arrive as
    // well.
    emitSnapshot(0.5);
    EXPECT_EQ(session->state().status, Status::recording);
    EXPECT_GT(session->state().reading.peak(), 0.0);
}

// A tutor who cannot be silenced stops the start before recognition, and the caller gets the
// failure. The single idle is announced even though recording was never reached.
TEST_F(ProfileSpeechInputSessionTest, aFailedHandOffReturnsToIdleAndIsPassedOn)
{
    interruptFailure = QStringLiteral("tts_stop_failed");
    EXPECT_TRUE(failureOf<ExternalCapabilityFailure>(session->start(EnglishDialect::us)));
    EXPECT_EQ(statuses, QList{Status::idle});
    EXPECT_TRUE(recognition.dialects.isEmpty());
    emitSnapshot(0.5);
    EXPECT_EQ(statuses, QList{Status::idle});

    // The failure must not leave the session marked as starting, or this second start would return
    // without doing anything.
    interruptFailure.reset();
    runCoroutine(session->start(EnglishDialect::us));
    EXPECT_EQ(session->state().status, Status::recording);
}

// Fails one step later than the hand-off test: the tutor is already silent and the recogniser
// itself refuses.
TEST_F(ProfileSpeechInputSessionTest, aFailedRecognitionStartReturnsToIdle)
{
    recognition.startFailure = QStringLiteral("speech_recognition_unavailable");
    EXPECT_TRUE(failureOf<ExternalCapabilityFailure>(session->start(EnglishDialect::us)));
    EXPECT_EQ(session->state().status, Status::idle);
}

TEST_F(ProfileSpeechInputSessionTest, aFailedStopReturnsToIdleAndIsPassedOn)
{
    runCoroutine(session->start(EnglishDialect::us));
    recognition.stopFailure = QStringLiteral("speech_recognition_failed");
    EXPECT_TRUE(failureOf<ExternalCapabilityFailure>(session->stop()));
    EXPECT_EQ(session->state().status, Status::idle);
    // The last level is dropped together with the recording.
    EXPECT_EQ(session->state().reading.peak(), 0.0);
}

// The recogniser completes the held stop normally, yet the caller must get a cancellation error
// and not a transcript, because the cancel came first.
TEST_F(ProfileSpeechInputSessionTest, aCancelDuringTheStopCancelsTheStop)
{
    runCoroutine(session->start(EnglishDialect::us));
    recognition.holdStops = true;
    TaskProbe<SpeechRecognitionResult> stop(session->stop());
    runPendingEvents();
    ASSERT_EQ(recognition.heldStops.size(), 1);
    EXPECT_EQ(session->state().status, Status::processing);

    runCoroutine(session->cancel());
    recognition.heldStops.front().complete();
    runPendingEvents();

    ASSERT_TRUE(stop.failedWith<StateError>());
    EXPECT_EQ(stop.failureText(), QStringLiteral("Profile speech input was cancelled."));
    EXPECT_EQ(session->state().status, Status::idle);
}

// Goes one step further than the cancelled stop: a new dictation is already recording when the old
// stop returns. That stop must fail without moving the new dictation to idle or silencing its
// levels.
TEST_F(ProfileSpeechInputSessionTest, aStaleStopLeavesTheNextDictationAlone)
{
    runCoroutine(session->start(EnglishDialect::us));
    recognition.holdStops = true;
    TaskProbe<SpeechRecognitionResult> stop(session->stop());
    runPendingEvents();
    runCoroutine(session->cancel());
    // Affects later stops only; the one already held stays in heldStops until it is completed
    // below.
    recognition.holdStops = false;
    runCoroutine(session->start(EnglishDialect::uk));

    recognition.heldStops.front().complete();
    runPendingEvents();
    EXPECT_TRUE(stop.failed());
    EXPECT_EQ(session->state().status, Status::recording);
    emitSnapshot(0.5);
    EXPECT_EQ(session->state().status, Status::recording);
    EXPECT_GT(session->state().reading.peak(), 0.0);
}

// Two different refusals: an idle session says it is not recording, while a disposed one says so
// first, for a stop as well as for a start.
TEST_F(ProfileSpeechInputSessionTest, stopNeedsARecordingSession)
{
    EXPECT_EQ(failureOf<StateError>(session->stop())->message(),
              QStringLiteral("Profile speech input is not recording."));
    runCoroutine(session->dispose());
    EXPECT_EQ(failureOf<StateError>(session->stop())->message(), QStringLiteral("Profile speech input is disposed."));
    EXPECT_EQ(failureOf<StateError>(session->start(EnglishDialect::us))->message(),
              QStringLiteral("Profile speech input is disposed."));
}

// Disposing first cancels the running dictation, which gives idle, and then announces disposed. A
// second dispose neither cancels nor announces again.
TEST_F(ProfileSpeechInputSessionTest, disposingCancelsTheRecordingOnce)
{
    runCoroutine(session->start(EnglishDialect::us));
    runCoroutine(session->dispose());
    runCoroutine(session->dispose());

    EXPECT_EQ(recognition.cancels, 1);
    EXPECT_EQ(statuses.mid(statuses.size() - 2), (QList{Status::idle, Status::disposed}));
    EXPECT_EQ(statuses.count(Status::disposed), 1);
    // A cancel after disposal must not bring the session back to idle.
    runCoroutine(session->cancel());
    EXPECT_EQ(statuses.back(), Status::disposed);
}

// Replaying needs no dictation under way; exactly one speak call has to reach the host channel.
TEST_F(ProfileSpeechInputSessionTest, theQuestionIsReplayedOnTheSpeechOutput)
{
    runCoroutine(session->replayCurrentQuestion(QStringLiteral("What's your name?"), QStringLiteral("voice.ava")));
    EXPECT_EQ(hostedOutput.host.methods(hostedOutput.channel).count(QStringLiteral("speak")), 1);
}

} // namespace
} // namespace kelmora::test
