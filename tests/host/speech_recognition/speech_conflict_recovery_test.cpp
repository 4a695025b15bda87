/*
 * Checks what the speech bridge does when the engine reports a conflict at the start of a
 * dictation: it cleans up, waits one second and starts once more, and it records each attempt in a
 * JSON file. Some tests make the audio capture fail, others let a hook supply the start results in
 * place of the engine. Time moves only as the tests advance it, so the pause can be checked to the
 * millisecond, while the diagnostics file is polled. The last tests cover two further hooks, a
 * simulated recording and a forced failure of the first recognition.
 */
#include "base/json.h"
#include "host/speech_recognition/speech_conflict_recovery_diagnostics.h"
#include "host/speech_recognition/speech_recognition_bridge.h"
#include "tests/host/speech_recognition/speech_recognition_test_fixture.h"
#include "tests/support/wait_until.h"

#include <QFile>

#include <deque>

namespace kelmora::host {
namespace {

using namespace kelmora::test;
using namespace std::chrono_literals;
using platform::NativeError;

// The same error in two forms: the text is what a caller receives and what the file records, made
// of a prefix, the domain and the number. The value below is what the audio capture is told to
// fail with, so the two have to be changed together.
const char* const conflict = "speech_native_error.kAFAssistantErrorDomain.1100";
const NativeError conflictError{.domain = "kAFAssistantErrorDomain", .code = 1100};

// Builds one expected attempt. Only the kind and the outcomes vary; code, stage and events are the
// same in each entry, even where the start failed with another error and no restart followed. The
// outcomes hold one item per engine start, so a conflict cured by the restart reads as the
// conflict and then "success".
json::Json entry(const char* kind, std::vector<std::string> outcomes)
{
    return json::Json{
        {"apple_code", conflict},
        {"stage", "start"},
        {"kind", kind},
        {"outcomes", outcomes},
        {"events", {"cancel", "wait_1s", "start"}},
    };
}

json::Json fileOf(std::vector<json::Json> attempts)
{
    return json::Json{{"kind", "speech_conflict_recovery"}, {"attempts", attempts}};
}

// The file's object once it shows `expected` (JSON key order inside objects is not fixed).
bool fileShows(const QString& path, const json::Json& expected)
{
    // Polls, because the file may appear after the call under test has been answered. A file that
    // is missing or does not decode yet counts as not there, and the next round tries again.
    return waitUntil([&] {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        try {
            return json::decode(file.readAll()) == expected;
        } catch (const Error&) {
            return false;
        }
    });
}

class SpeechConflictRecoveryTest : public SpeechRecognitionTest {
protected:
    QString recoveryFile() const { return appSupport.kelmoraFile(SpeechConflictRecoveryDiagnostics::fileName); }

    // Start codes the hook answers in turn; none simulates a recording.
    void createBridgeWithStartCodes(std::deque<std::optional<QString>> codes,
                                    std::optional<QString> receipt = std::nullopt)
    {
        // The codes live in the fixture because the hook is called long after this method has
        // returned.
        startCodes = std::move(codes);
        createBridge(SpeechRecognitionHooks{
            .controlledStartErrorCode = [this]() -> std::optional<QString> {
                // Each engine start takes one code from the front. Once the queue is used up the
                // answer is none, so an empty queue simulates a recording from the first start on.
                std::optional<QString> code = startCodes.empty() ? std::nullopt : startCodes.front();
                if (!startCodes.empty())
                    startCodes.pop_front();
                return code;
            },
            .controlledReceiptPath = std::move(receipt),
        });
    }

    std::deque<std::optional<QString>> startCodes;
};

TEST_F(SpeechConflictRecoveryTest, AConflictAtTheEngineStartIsRestartedOnceAfterOneSecond)
{
    install();
    // The failure stays in force until it is cleared, so clearing it below is what lets the
    // restart succeed.
    platform.audioCapture->setStartFailure(conflictError);
    TaskProbe start = begin("start", dialect("us"));
    EXPECT_FALSE(start.isDone());
    EXPECT_FALSE(platform.audioCapture->hasTap()) << "the failed start was cleaned up";
    platform.audioCapture->setStartFailure(std::nullopt);
    // One millisecond short of the pause nothing may have happened; the next one brings the
    // restart.
    advance(999ms);
    EXPECT_FALSE(start.isDone());
    advance(1ms);
    ASSERT_TRUE(start.succeeded()) << start.failureText().toStdString();
    EXPECT_TRUE(platform.audioCapture->isRunning());
    // The failed start is counted as well: one failure and one restart.
    EXPECT_EQ(platform.audioCapture->startCount(), 2);
    EXPECT_TRUE(fileShows(recoveryFile(), fileOf({entry("automatic", {conflict, "success"})})));
}

TEST_F(SpeechConflictRecoveryTest, AnyOtherEngineFailureIsAnsweredAtOnceAndRecorded)
{
    install();
    platform.audioCapture->setStartFailure(NativeError{.domain = "kLSRErrorDomain", .code = 201});
    const engine::ChannelError error = callError(channel, "start", dialect("uk"));
    EXPECT_EQ(error.code(), "speech_native_error.kLSRErrorDomain.201");
    // Equal to an empty value, so nothing is attached to the error.
    EXPECT_EQ(error.details(), engine::ChannelValue()) << "a start error carries the code alone";
    EXPECT_TRUE(fileShows(recoveryFile(), fileOf({entry("automatic", {"speech_native_error.kLSRErrorDomain.201"})})));
}

TEST_F(SpeechConflictRecoveryTest, RefusalsBeforeTheEngineStartAddNoEntry)
{
    install();
    // This dialect is refused before the engine is reached. The second start fails in the engine
    // and makes the file appear; its list of one shows that the refusal left nothing behind.
    callError(channel, "start", dialect("fr"));
    platform.audioCapture->setStartFailure(NativeError{.domain = "kLSRErrorDomain", .code = 201});
    callError(channel, "start", dialect("us"));
    EXPECT_TRUE(fileShows(recoveryFile(), fileOf({entry("automatic", {"speech_native_error.kLSRErrorDomain.201"})})));
}

TEST_F(SpeechConflictRecoveryTest, AConflictAgainAtTheRestartIsAnsweredAndLaterRecoveriesAreManual)
{
    // Each call to start uses two codes: the first meets a conflict twice and gives up, the second
    // meets one conflict and then succeeds.
    createBridgeWithStartCodes({QString(conflict), QString(conflict), QString(conflict), std::nullopt});
    TaskProbe first = begin("start", dialect("us"));
    advance(1s);
    ASSERT_TRUE(first.isDone());
    EXPECT_EQ(errorOf(first).code(), conflict);

    TaskProbe second = begin("start", dialect("us"));
    advance(1s);
    ASSERT_TRUE(second.succeeded()) << "the hook's none is a simulated recording";
    // The first recovery failed, so the next one is recorded as manual although it ran in the same
    // way.
    EXPECT_TRUE(fileShows(recoveryFile(),
                          fileOf({entry("automatic", {conflict, conflict}), entry("manual", {conflict, "success"})})));
}

TEST_F(SpeechConflictRecoveryTest, TheObserverGetsTheSameBytesAndAnUnwritableOneStopsNothing)
{
    const QString receipt = appSupport.dataHome() + QStringLiteral("/gate/run.receipt.json");
    createBridgeWithStartCodes({QString(conflict), std::nullopt}, receipt);
    TaskProbe start = begin("start", dialect("us"));
    advance(1s);
    ASSERT_TRUE(start.succeeded());
    const json::Json expected = fileOf({entry("automatic", {conflict, "success"})});
    EXPECT_TRUE(fileShows(recoveryFile(), expected));
    EXPECT_TRUE(fileShows(receipt, expected));

    // The old bridge goes first, so that it no longer writes to the recovery file when the new one
    // takes over.
    bridge.reset();
    // Nothing can be created under /proc, so writing the observer's copy is bound to fail. The
    // caller still gets the engine's error, and the bridge's own file is still written.
    createBridgeWithStartCodes({QStringLiteral("speech_native_error.kLSRErrorDomain.201")},
                               QStringLiteral("/proc/kelmora/run.receipt.json"));
    EXPECT_EQ(callError(channel, "start", dialect("us")).code(), "speech_native_error.kLSRErrorDomain.201");
    EXPECT_TRUE(fileShows(recoveryFile(), fileOf({entry("automatic", {"speech_native_error.kLSRErrorDomain.201"})})))
        << "a new bridge starts a new list and still writes its own file";
}

TEST_F(SpeechConflictRecoveryTest, ARestartDroppedByACancelAnswersTheStartCancelled)
{
    install();
    platform.audioCapture->setStartFailure(conflictError);
    TaskProbe start = begin("start", dialect("us"));
    EXPECT_EQ(call(channel, "cancel"), engine::ChannelValue());
    // Cleared so that a restart, if one ran, would succeed and be seen in the start count.
    platform.audioCapture->setStartFailure(std::nullopt);
    advance(1s);
    ASSERT_TRUE(start.isDone());
    EXPECT_EQ(errorOf(start).code(), "speech_recognition_cancelled");
    EXPECT_EQ(platform.audioCapture->startCount(), 1) << "no restart ran";
    // The bridge has to accept a new dictation afterwards, so the dropped restart may leave no
    // state behind.
    startDictation();
}

TEST_F(SpeechConflictRecoveryTest, ANewerDictationDuringThePauseDropsTheRestart)
{
    install();
    platform.audioCapture->setStartFailure(conflictError);
    TaskProbe first = begin("start", dialect("us"));
    // Cleared before the newer dictation, whose own start has to succeed.
    platform.audioCapture->setStartFailure(std::nullopt);
    startDictation();
    advance(1s);
    ASSERT_TRUE(first.isDone());
    EXPECT_EQ(errorOf(first).code(), "speech_recognition_cancelled");
    // The two starts are the failed first one and the newer dictation; a restart would have made
    // it three.
    EXPECT_EQ(platform.audioCapture->startCount(), 2) << "the restart never ran";
    EXPECT_TRUE(platform.audioCapture->isRunning()) << "the newer dictation goes on";
}

TEST_F(SpeechConflictRecoveryTest, ASimulatedRecordingSendsOneUpdateAndIsStoppedByTheWatchdog)
{
    createBridgeWithStartCodes({});
    const auto received = listen(SpeechRecognitionBridge::updatesChannelName);
    // The hook decides before the arguments are read, so text in place of the usual dialect is
    // accepted.
    EXPECT_EQ(call(channel, "start", "no arguments needed"), engine::ChannelValue());
    runPendingEvents();
    ASSERT_EQ(received->events.size(), 1u);
    EXPECT_EQ(received->events[0],
              (engine::ChannelValue{{"transcript", ""}, {"elapsedMilliseconds", 1000}, {"level", 0.7}, {"peak", 0.7}}));
    // Neither the recogniser nor the audio capture is touched, so no final text can ever come.
    EXPECT_TRUE(platform.speechRecognizer->tasks().empty());
    EXPECT_EQ(platform.audioCapture->startCount(), 0);

    TaskProbe stop = begin("stop");
    // Since nothing will report a final text, the stop is answered only once the time limit has
    // passed.
    advance(2s);
    ASSERT_TRUE(stop.succeeded());
    // The result is empty and zero: the values of the simulated update are not carried over into
    // it.
    EXPECT_EQ(stop.value(), (engine::ChannelValue{{"transcript", ""}, {"elapsedMilliseconds", 0}, {"peak", 0.0}}));
    EXPECT_EQ(received->events.size(), 1u);
}

TEST_F(SpeechConflictRecoveryTest, AForcedFirstFailureWithoutRecordedAudioIsAnsweredAsTheTransientError)
{
    createBridge(SpeechRecognitionHooks{.forcedFirstAttemptFailure = true});
    startDictation();
    TaskProbe stop = begin("stop");
    // The recogniser does deliver a text, but the hook turns this first result into the transient
    // error.
    task().reportFinal("heard");
    runPendingEvents();
    ASSERT_TRUE(stop.isDone());
    EXPECT_EQ(errorOf(stop).code(), "speech_native_error.kAFAssistantErrorDomain.1107");
    // Nothing was spoken, so there is no recording to replay. The error therefore names attempt 1
    // and an empty list of retries.
    EXPECT_EQ(errorOf(stop).details(),
              (engine::ChannelValue{{"attempt", 1}, {"retryAttempts", engine::ChannelList{}}}));
}

TEST_F(SpeechConflictRecoveryTest, AForcedFirstFailureReplaysARealRecordingOnce)
{
    createBridge(SpeechRecognitionHooks{.forcedFirstAttemptFailure = true});
    startDictation();
    // The recorded audio makes the difference from the test before: now there is something to
    // replay.
    speak();
    TaskProbe stop = begin("stop");
    task().reportFinal("heard");
    runPendingEvents();
    advance(2s);
    // The second task is the replay. From here on task() means that one, and its text is what the
    // waiting stop call receives.
    ASSERT_EQ(platform.speechRecognizer->tasks().size(), 2u);
    task().reportFinal("heard again");
    runPendingEvents();
    ASSERT_TRUE(stop.succeeded());
    EXPECT_EQ(stop.value().value("transcript"), "heard again");
}

} // namespace
} // namespace kelmora::host
