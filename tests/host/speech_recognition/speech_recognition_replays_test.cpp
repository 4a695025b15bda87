/*
 * Checks what follows a transient recognition failure: the recorded audio goes to a fresh
 * recognition task, and the waiting stop is answered with the replay's text or the last failure.
 * stopFailingWith() brings a dictation to that point; advance() then passes the two-second wait,
 * after which task() is the replay's task and no longer the failed one. Replays run one after
 * another, at most three, and end early on a success, another kind of error, silence or a cancel.
 * The last two tests cover the replay's time limit and the recording's size limit alone.
 */
#include "host/speech_recognition/recognizer_speech_attempt_runner.h"
#include "host/speech_recognition/recorded_audio_buffer.h"
#include "host/speech_recognition/speech_recognition_bridge.h"
#include "tests/host/speech_recognition/speech_recognition_test_fixture.h"

namespace kelmora::host {
namespace {

using namespace kelmora::test;
using namespace std::chrono_literals;
using platform::NativeError;

// Domain and code together make an error transient: the same domain with code 1110 is not
// replayed.
const NativeError transient1107{.domain = "kAFAssistantErrorDomain", .code = 1107};
const NativeError transient203{.domain = "kAFAssistantErrorDomain", .code = 203};

// Builds one entry of retryAttempts from the number of a failed attempt and its error code. The
// live dictation is attempt 1, so the first replay is attempt 2.
engine::ChannelValue retried(qint64 attempt, const char* code)
{
    return engine::ChannelValue{{"attempt", attempt}, {"code", code}};
}

class SpeechRecognitionReplaysTest : public SpeechRecognitionTest {
protected:
    void SetUp() override
    {
        SpeechRecognitionTest::SetUp();
        install();
    }

    // A dictation of three buffers whose stop meets the recogniser's failure.
    TaskProbe<engine::ChannelValue> stopFailingWith(const NativeError& error)
    {
        startDictation();
        speak();
        speak();
        speak();
        advance(1s);
        TaskProbe stop = begin("stop");
        task().reportError(error);
        runPendingEvents();
        return stop;
    }

    // Each attempt gets a task of its own, so this counts the live dictation plus the replays
    // begun so far.
    size_t taskCount() const { return platform.speechRecognizer->tasks().size(); }
};

TEST_F(SpeechRecognitionReplaysTest, ATransientFailureReplaysTheRecordingAndAnswersTheReplaysTranscript)
{
    TaskProbe stop = stopFailingWith(transient1107);
    EXPECT_FALSE(stop.isDone());
    advance(1999ms);
    EXPECT_EQ(taskCount(), 1u) << "the replay waits 2.0 s";
    advance(1ms);
    ASSERT_EQ(taskCount(), 2u);
    EXPECT_EQ(task().samples().size(), 3u * 1024u) << "the whole recording, at once";
    EXPECT_TRUE(task().audioEnded());
    // 2500 ms stays below the replay's limit of 3000 ms; at the limit the attempt would end as a
    // failure.
    advance(2500ms);
    task().reportFinal(" could you help me ");
    runPendingEvents();
    ASSERT_TRUE(stop.succeeded()) << stop.failureText().toStdString();
    const engine::ChannelValue answer = stop.value();
    EXPECT_EQ(answer.toMap().keys(), (QStringList{"transcript", "elapsedMilliseconds", "peak", "retryAttempts"}));
    EXPECT_EQ(answer.value("transcript"), "could you help me");
    EXPECT_EQ(answer.value("elapsedMilliseconds"), 1000) << "replays do not count";
    EXPECT_NEAR(answer.value("peak").toDouble(), 0.5, 1e-5);
    EXPECT_EQ(answer.value("retryAttempts"),
              (engine::ChannelList{retried(1, "speech_native_error.kAFAssistantErrorDomain.1107")}));
}

TEST_F(SpeechRecognitionReplaysTest, AfterThreeTransientReplaysTheLastFailureIsAnswered)
{
    TaskProbe stop = stopFailingWith(transient203);
    // The loop variable is the number of the attempt that fails next: 2, 3 and 4. The stop still
    // waits before each of these failures, and the fourth one answers it.
    for (int replay = 2; replay <= 4; ++replay) {
        advance(2s);
        ASSERT_EQ(taskCount(), size_t(replay));
        EXPECT_FALSE(stop.isDone());
        task().reportError(transient203);
        runPendingEvents();
    }
    ASSERT_TRUE(stop.isDone());
    const engine::ChannelError error = errorOf(stop);
    EXPECT_EQ(error.code(), "speech_native_error.kAFAssistantErrorDomain.203");
    const char* code = "speech_native_error.kAFAssistantErrorDomain.203";
    // The last failure is given by attempt 4 and the error code itself, so retryAttempts holds
    // just 1 to 3.
    EXPECT_EQ(error.details(),
              (engine::ChannelValue{
                  {"attempt", 4},
                  {"retryAttempts", engine::ChannelList{retried(1, code), retried(2, code), retried(3, code)}}}));
    advance(10s);
    EXPECT_EQ(taskCount(), 4u);
}

TEST_F(SpeechRecognitionReplaysTest, AReplayThatHearsNothingWithinItsCeilingEndsTheReplays)
{
    TaskProbe stop = stopFailingWith(transient1107);
    advance(2s);
    advance(2999ms);
    EXPECT_FALSE(stop.isDone()) << "a short recording gets 3.0 s";
    advance(1ms);
    ASSERT_TRUE(stop.isDone());
    // Running out of time is reported as an error with a domain of its own. It is not transient,
    // so the two replays that were still allowed are not used.
    EXPECT_EQ(errorOf(stop).code(), "speech_native_error.kelmoraRetry.1");
    EXPECT_EQ(errorOf(stop).details().value("attempt"), 2);
    EXPECT_TRUE(task().isCancelled());
    advance(10s);
    EXPECT_EQ(taskCount(), 2u);
}

TEST_F(SpeechRecognitionReplaysTest, AFailureOutsideTheTransientSetEndsTheReplays)
{
    TaskProbe stop = stopFailingWith(transient1107);
    advance(2s);
    task().reportError(NativeError{.domain = "kAFAssistantErrorDomain", .code = 1110});
    runPendingEvents();
    ASSERT_TRUE(stop.isDone());
    EXPECT_EQ(errorOf(stop).code(), "speech_native_error.kAFAssistantErrorDomain.1110");
    EXPECT_EQ(
        errorOf(stop).details(),
        (engine::ChannelValue{
            {"attempt", 2},
            {"retryAttempts", engine::ChannelList{retried(1, "speech_native_error.kAFAssistantErrorDomain.1107")}}}));
}

TEST_F(SpeechRecognitionReplaysTest, WithoutRecordedAudioATransientFailureIsAnsweredAtOnce)
{
    // Nothing is spoken, so there is no recording to replay, and the same error that is replayed
    // elsewhere is final here.
    startDictation();
    TaskProbe stop = begin("stop");
    task().reportError(transient1107);
    runPendingEvents();
    ASSERT_TRUE(stop.isDone());
    EXPECT_EQ(errorOf(stop).code(), "speech_native_error.kAFAssistantErrorDomain.1107");
    EXPECT_EQ(errorOf(stop).details(),
              (engine::ChannelValue{{"attempt", 1}, {"retryAttempts", engine::ChannelList{}}}));
}

TEST_F(SpeechRecognitionReplaysTest, ACancelWhileAReplayWaitsEndsEverything)
{
    TaskProbe stop = stopFailingWith(transient1107);
    EXPECT_EQ(call(channel, "cancel"), engine::ChannelValue());
    ASSERT_TRUE(stop.isDone());
    EXPECT_EQ(errorOf(stop).code(), "speech_recognition_cancelled");
    advance(10s);
    EXPECT_EQ(taskCount(), 1u) << "the waiting replay never runs";
}

TEST_F(SpeechRecognitionReplaysTest, AStopDuringReplaysIsRefusedAndTheFirstIsStillAnswered)
{
    startDictation();
    speak();
    // The failure comes before any stop, so no caller is waiting for it yet; the stop that follows
    // waits for the replay instead of getting this error.
    task().reportError(transient1107);
    runPendingEvents();
    TaskProbe first = begin("stop");
    EXPECT_FALSE(first.isDone()) << "a stop after the failure replays at once";
    EXPECT_EQ(callError(channel, "stop").code(), "speech_recognition_not_active");
    advance(2s);
    task().reportFinal("hello");
    runPendingEvents();
    ASSERT_TRUE(first.succeeded());
    EXPECT_EQ(first.value().value("transcript"), "hello");
}

TEST_F(SpeechRecognitionReplaysTest, UpdatesPauseDuringReplays)
{
    const auto received = listen(SpeechRecognitionBridge::updatesChannelName);
    TaskProbe stop = stopFailingWith(transient1107);
    // The second of dictation may already have brought updates, so the count is read here and must
    // hold through the next three seconds.
    const size_t before = received->events.size();
    advance(2s);
    task().reportPartial("replayed words");
    advance(1s);
    EXPECT_EQ(received->events.size(), before);
    task().reportFinal("replayed words");
    runPendingEvents();
    EXPECT_TRUE(stop.succeeded());
}

TEST(RecognizerSpeechAttemptRunner, TheCeilingIsTheAudioLengthButAtLeastThreeSeconds)
{
    // Audio of 400 ms is raised to the minimum of 3000 ms, while 7500 ms keeps its own length; at
    // 3000 ms both rules agree.
    const std::pair<std::chrono::milliseconds, std::chrono::milliseconds> table[] = {
        {0ms, 3000ms},
        {400ms, 3000ms},
        {3000ms, 3000ms},
        {7500ms, 7500ms},
    };
    for (const auto& [duration, ceiling] : table)
        EXPECT_EQ(RecognizerSpeechAttemptRunner::defaultCeiling(duration), ceiling) << duration.count();
}

TEST(RecordedAudioBuffer, KeepsBuffersInOrderUpToItsBound)
{
    RecordedAudioBuffer recording;
    const std::vector<qint16> second(16000, 2);
    recording.append(std::vector<qint16>{1, 1});
    recording.append(second);
    recording.append({});
    ASSERT_EQ(recording.buffers().size(), 2u);
    EXPECT_EQ(recording.buffers()[1]->size(), 16000u);
    // This block is too long only on top of what is already kept: 16002 samples are in the
    // recording, so a block of maximumSamples goes over the bound and is dropped whole, not cut to
    // fit. The empty append above added no buffer, so the count stays at two.
    const std::vector<qint16> tooLong(size_t(RecordedAudioBuffer::maximumSamples), 3);
    recording.append(tooLong);
    EXPECT_EQ(recording.buffers().size(), 2u) << "audio beyond the bound is not kept";
    recording.clear();
    EXPECT_TRUE(recording.isEmpty());
    recording.append(tooLong);
    EXPECT_EQ(recording.buffers().size(), 1u) << "exactly the bound fits";
}

} // namespace
} // namespace kelmora::host
