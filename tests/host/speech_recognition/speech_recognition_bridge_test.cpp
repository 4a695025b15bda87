/*
 * Drives a dictation through the speech channel and checks what start, stop and cancel answer,
 * with the input, the recogniser, the permissions and the clock all scripted. Calls go in by
 * channel name, audio by speak(), and recogniser results through task(), which is the task made
 * last, so a start must have reached the recogniser before task() is used. Time is virtual and
 * moves by advance(), which lets limits be checked to the millisecond. Several tests end by
 * starting the level meter on the microphone channel: that succeeds only if the dictation gave the
 * shared input back.
 */
#include "host/microphone/microphone_bridge.h"
#include "host/speech_recognition/speech_recognition_bridge.h"
#include "tests/host/speech_recognition/speech_recognition_test_fixture.h"

namespace kelmora::host {
namespace {

using namespace kelmora::test;
using namespace std::chrono_literals;
using platform::AudioPermission;
using platform::NativeError;
using platform::PermissionStatus;

class SpeechRecognitionBridgeTest : public SpeechRecognitionTest {
protected:
    void SetUp() override
    {
        SpeechRecognitionTest::SetUp();
        install();
    }
};

TEST_F(SpeechRecognitionBridgeTest, ADictationRecordsAndStopAnswersTheFinalTranscript)
{
    startDictation();
    EXPECT_EQ(task().locale(), "en-US");
    EXPECT_TRUE(platform.audioCapture->isRunning());
    speak();
    speak();
    EXPECT_EQ(task().samples().size(), 2048u);
    // 0.0085 times 32767 is 278.5, which rounds to 279; cutting the fraction off would give 278
    // and fail here.
    EXPECT_EQ(task().samples().front(), qint16(std::lround(0.0085f * 32767.0f)));
    task().reportPartial("could you");

    advance(1200ms);
    TaskProbe stop = begin("stop");
    EXPECT_TRUE(task().audioEnded());
    EXPECT_FALSE(platform.audioCapture->isRunning());
    EXPECT_FALSE(stop.isDone()) << "the stop waits for the recogniser";
    advance(300ms);
    task().reportFinal("  could you help me\n");
    runPendingEvents();
    ASSERT_TRUE(stop.succeeded()) << stop.failureText().toStdString();
    const engine::ChannelValue answer = stop.value();
    // No retryAttempts key is expected, since this dictation needed no replay. List equality
    // compares the order of the keys as well.
    EXPECT_EQ(answer.toMap().keys(), (QStringList{"transcript", "elapsedMilliseconds", "peak"}));
    EXPECT_EQ(answer.value("transcript"), "could you help me");
    EXPECT_EQ(answer.value("elapsedMilliseconds"), 1200) << "measured up to the stop";
    EXPECT_NEAR(answer.value("peak").toDouble(), 0.5, 1e-5);
    EXPECT_EQ(call(MicrophoneBridge::channelName, "start"), engine::ChannelValue()) << "the input was given back";
}

TEST_F(SpeechRecognitionBridgeTest, AStopAfterTheFinalResultIsAnsweredAtOnce)
{
    startDictation("uk");
    EXPECT_EQ(task().locale(), "en-GB");
    task().reportFinal("hello there");
    // The final result came at 0 ms and the stop comes at 700 ms, so the elapsed time runs to the
    // stop and not to the result.
    advance(700ms);
    const engine::ChannelValue answer = call(channel, "stop");
    EXPECT_EQ(answer.value("transcript"), "hello there");
    EXPECT_EQ(answer.value("elapsedMilliseconds"), 700);
}

TEST_F(SpeechRecognitionBridgeTest, ARecogniserThatNeverFinishesIsCutOffAfterTwoSecondsWithThePartialText)
{
    startDictation();
    task().reportPartial("\n  \t");
    advance(900ms);
    TaskProbe stop = begin("stop");
    // At 1999 ms after the stop the answer is still open, and at 2000 ms it is there. The limit
    // counts from the stop: the 900 ms of dictation before it do not shorten it.
    advance(1999ms);
    EXPECT_FALSE(stop.isDone());
    advance(1ms);
    ASSERT_TRUE(stop.succeeded());
    EXPECT_EQ(stop.value(), (engine::ChannelValue{{"transcript", ""}, {"elapsedMilliseconds", 900}, {"peak", 0.0}}))
        << "white space alone is an empty transcript, and the time stops at the stop";
    task().reportFinal("too late");
    runPendingEvents();
}

TEST_F(SpeechRecognitionBridgeTest, ASecondStopWhileTheFirstWaitsIsRefused)
{
    startDictation();
    TaskProbe first = begin("stop");
    // A waiting stop and an idle bridge are refused with the same code, and the refused call must
    // not take the transcript away from the first one.
    EXPECT_EQ(callError(channel, "stop").code(), "speech_recognition_not_active");
    task().reportFinal("fine");
    runPendingEvents();
    ASSERT_TRUE(first.succeeded());
    EXPECT_EQ(first.value().value("transcript"), "fine");
    EXPECT_EQ(callError(channel, "stop").code(), "speech_recognition_not_active") << "idle again";
}

TEST_F(SpeechRecognitionBridgeTest, CancelEndsTheDictationAndAnswersAWaitingStop)
{
    EXPECT_EQ(call(channel, "cancel"), engine::ChannelValue()) << "cancel without a dictation";
    startDictation();
    TaskProbe stop = begin("stop");
    EXPECT_EQ(call(channel, "cancel", "ignored"), engine::ChannelValue());
    ASSERT_TRUE(stop.isDone());
    EXPECT_EQ(errorOf(stop).code(), "speech_recognition_cancelled");
    EXPECT_TRUE(task().isCancelled());
    // Three seconds carry the clock past the two-second limit of the cancelled stop, so a timer
    // left behind would fire here.
    advance(3s);
    EXPECT_EQ(call(MicrophoneBridge::channelName, "start"), engine::ChannelValue());
}

TEST_F(SpeechRecognitionBridgeTest, OnlyTheExactDialectsUsAndUkAreAccepted)
{
    const engine::ChannelValue invalid[] = {
        dialect("US"),
        dialect("en-US"),
        dialect(""),
        engine::ChannelValue{{"dialect", 1}},
        engine::ChannelValue{{"language", "us"}},
        engine::ChannelValue("us"),
        engine::ChannelValue(),
    };
    for (const engine::ChannelValue& arguments : invalid)
        EXPECT_EQ(callError(channel, "start", arguments).code(), "invalid_speech_dialect")
            << arguments.toDebugString().toStdString();
    // "uk" is a valid name, but it maps to en-GB, which the recogniser no longer offers; that case
    // shares the code of a wrong name.
    platform.speechRecognizer->setLocales({QStringLiteral("en-US")});
    EXPECT_EQ(callError(channel, "start", dialect("uk")).code(), "invalid_speech_dialect")
        << "no recogniser for the locale";
    EXPECT_TRUE(platform.speechRecognizer->tasks().empty());
}

TEST_F(SpeechRecognitionBridgeTest, RefusalsComeInTheirOrderAndLeaveTheBridgeIdle)
{
    // The meter takes the input first and keeps it, so a busy input is a cause of failure all the
    // way down. Each step clears the cause just reported and shows the next in rank: speech
    // permission, microphone permission, recogniser, device, busy input.
    call(MicrophoneBridge::channelName, "start");
    platform.permissions->setStatus(AudioPermission::speechRecognition, PermissionStatus::denied);
    platform.permissions->setStatus(AudioPermission::microphone, PermissionStatus::notDetermined);
    platform.speechRecognizer->setAvailable(false);
    EXPECT_EQ(callError(channel, "start", dialect("us")).code(), "speech_recognition_permission_required");
    platform.permissions->setStatus(AudioPermission::speechRecognition, PermissionStatus::authorized);
    EXPECT_EQ(callError(channel, "start", dialect("us")).code(), "microphone_permission_required");
    platform.permissions->setStatus(AudioPermission::microphone, PermissionStatus::authorized);
    EXPECT_EQ(callError(channel, "start", dialect("us")).code(), "speech_recognizer_unavailable");
    platform.speechRecognizer->setAvailable(true);
    platform.audioCapture->setHasInputDevice(false);
    EXPECT_EQ(callError(channel, "start", dialect("us")).code(), "microphone_device_unavailable");
    platform.audioCapture->setHasInputDevice(true);
    EXPECT_EQ(callError(channel, "start", dialect("us")).code(), "audio_input_busy")
        << "the level meter holds the input";
    EXPECT_TRUE(platform.audioCapture->isRunning()) << "and keeps running";
    EXPECT_TRUE(platform.speechRecognizer->tasks().empty());

    call(MicrophoneBridge::channelName, "stop");
    startDictation();
    EXPECT_EQ(callError(MicrophoneBridge::channelName, "start").code(), "audio_input_busy");
    EXPECT_EQ(callError(channel, "start", dialect("us")).code(), "speech_recognition_already_active");
}

TEST_F(SpeechRecognitionBridgeTest, AnUnusableInputFormatGivesTheInputBack)
{
    platform.audioCapture->setInputFormat({.sampleRate = 0, .channelCount = 0});
    // This refusal comes late: a recognition task already exists, so start has to cancel it, leave
    // no tap behind and release the input.
    EXPECT_EQ(callError(channel, "start", dialect("us")).code(), "microphone_native_error.invalid_audio_format.0");
    EXPECT_TRUE(task().isCancelled());
    EXPECT_FALSE(platform.audioCapture->hasTap());
    platform.audioCapture->setInputFormat({.sampleRate = 44100, .channelCount = 2});
    EXPECT_EQ(call(MicrophoneBridge::channelName, "start"), engine::ChannelValue());
}

TEST_F(SpeechRecognitionBridgeTest, ARecognitionErrorThatIsNotTransientAnswersTheStop)
{
    // The first row shares its domain with errors that are replayed, so the domain alone does not
    // decide. Audio is recorded in each round, so a replay would be possible and it is the error
    // that rules it out.
    const std::pair<NativeError, const char*> table[] = {
        {{.domain = "kAFAssistantErrorDomain", .code = 1110}, "speech_native_error.kAFAssistantErrorDomain.1110"},
        {{.domain = "kLSRErrorDomain", .code = 1101}, "speech_native_error.kLSRErrorDomain.1101"},
        {{.domain = "pocketsphinx", .code = 2}, "speech_native_error.pocketsphinx.2"},
    };
    for (const auto& [error, code] : table) {
        startDictation();
        speak();
        TaskProbe stop = begin("stop");
        task().reportError(error);
        runPendingEvents();
        ASSERT_TRUE(stop.isDone());
        const engine::ChannelError failure = errorOf(stop);
        EXPECT_EQ(failure.code(), code);
        EXPECT_EQ(failure.message(), std::nullopt);
        EXPECT_EQ(failure.details(), (engine::ChannelValue{{"attempt", 1}, {"retryAttempts", engine::ChannelList{}}}));
    }
}

TEST_F(SpeechRecognitionBridgeTest, UpdatesGoToAListenerEveryHalfSecondFromTheFirstTick)
{
    startDictation();
    advance(600ms);
    const auto received = listen(SpeechRecognitionBridge::updatesChannelName);
    EXPECT_TRUE(received->events.empty()) << "nothing is kept for a late listener";
    speak();
    task().reportPartial("could");
    // Updates fall due at 500 and 1000 ms. The listener joined at 600 ms and missed the first, so
    // one event is expected.
    advance(400ms);
    ASSERT_EQ(received->events.size(), 1u);
    const engine::ChannelValue update = received->events[0];
    EXPECT_EQ(update.toMap().keys(), (QStringList{"transcript", "elapsedMilliseconds", "level", "peak"}));
    EXPECT_EQ(update.value("transcript"), "could");
    EXPECT_EQ(update.value("elapsedMilliseconds"), 1000);
    EXPECT_NEAR(update.value("level").toDouble(), 0.36, 1e-5);
    EXPECT_NEAR(update.value("peak").toDouble(), 0.5, 1e-5);
    TaskProbe stop = begin("stop");
    advance(500ms);
    EXPECT_EQ(received->events.size(), 2u) << "updates continue while the stop waits";
    EXPECT_EQ(received->events[1].value("elapsedMilliseconds"), 1000);
    // The updates at 1500, 2000 and 2500 ms bring the total to four. The stop made at 1000 ms is
    // cut off at 3000 ms, and no update follows for that moment.
    advance(1500ms);
    ASSERT_TRUE(stop.isDone());
    advance(1s);
    EXPECT_EQ(received->events.size(), 4u) << "and end with the dictation";
}

TEST_F(SpeechRecognitionBridgeTest, ADeviceThatDisappearsMidDictationStillEndsWithAnAnswer)
{
    startDictation();
    speak();
    task().reportPartial("hello");
    platform.audioCapture->loseDevice();
    TaskProbe stop = begin("stop");
    // No final result is reported here, so the answer comes from the two-second limit and carries
    // the partial text.
    advance(2s);
    ASSERT_TRUE(stop.succeeded());
    EXPECT_EQ(stop.value().value("transcript"), "hello");
    EXPECT_FALSE(platform.audioCapture->hasTap());
}

TEST_F(SpeechRecognitionBridgeTest, ACancelWhileTheInputOpensAnswersTheStartCancelled)
{
    // Held starts keep the dictation between idle and recording. In that state a second start is
    // refused as already active and a stop as not active, while a cancel gets through.
    platform.audioCapture->holdStarts();
    TaskProbe start = begin("start", dialect("us"));
    EXPECT_EQ(callError(channel, "start", dialect("us")).code(), "speech_recognition_already_active");
    EXPECT_EQ(callError(channel, "stop").code(), "speech_recognition_not_active");
    EXPECT_EQ(call(channel, "cancel"), engine::ChannelValue());
    // The input finishes opening after the cancel, so the start must notice the cancel when it
    // resumes and must not leave the capture running.
    platform.audioCapture->releaseStarts();
    runPendingEvents();
    ASSERT_TRUE(start.isDone());
    EXPECT_EQ(errorOf(start).code(), "speech_recognition_cancelled");
    EXPECT_FALSE(platform.audioCapture->isRunning());
    EXPECT_EQ(call(MicrophoneBridge::channelName, "start"), engine::ChannelValue());
}

TEST_F(SpeechRecognitionBridgeTest, OtherMethodsAreNotImplemented)
{
    // Method names are matched with their case, so "Start" is as unknown as "pause".
    EXPECT_TRUE(isUnhandled(channel, "Start"));
    EXPECT_TRUE(isUnhandled(channel, "pause"));
}

} // namespace
} // namespace kelmora::host
