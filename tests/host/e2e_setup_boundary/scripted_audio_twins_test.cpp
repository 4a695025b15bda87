/*
 * Drives the scripted permission, microphone and speech handlers through their channels and checks
 * that each profile gives its fixed answers and events. Listeners are attached before the start
 * they observe, since an event without a listener is lost. The start errors and the attempt runner
 * are also checked directly, without a host. The held stop adds two files: a gate that the test
 * writes and a receipt that the host writes, through which the two sides keep in step.
 */
#include "base/detached_task.h"
#include "host/e2e_setup_boundary/controlled_speech_attempt_runner.h"
#include "host/e2e_setup_boundary/scripted_audio_twins.h"
#include "tests/host/e2e_setup_boundary/e2e_boundary_fixture.h"
#include "tests/support/wait_until.h"

namespace kelmora::host {
namespace {

using namespace kelmora::test;

namespace permissions = channels::audio_permissions;
namespace microphone = channels::microphone;
namespace speech = channels::speech_recognition;

using namespace std::chrono_literals;

struct PermissionCase {
    const char* profile;
    std::vector<bool> microphoneChecks; // answers of consecutive ensureMicrophoneAuthorized calls
    bool speechAuthorized;
    // What the status query reports, which can differ from what the ensure calls answer.
    const char* microphoneStatus;
    const char* speechStatus;
};

// GoogleTest finds this through the namespace of the argument, so a failure names the profile
// instead of dumping the bytes of the case.
void PrintTo(const PermissionCase& c, std::ostream* out)
{
    *out << c.profile;
}

class PermissionsTwinTest : public E2EBoundaryTest, public ::testing::WithParamInterface<PermissionCase> { };

TEST_P(PermissionsTwinTest, AnswersAsTheProfileScripts)
{
    installProfile(QString::fromUtf8(GetParam().profile));
    // The calls follow the order of the list, because the answer can change from one to the next.
    for (const bool expected : GetParam().microphoneChecks)
        EXPECT_EQ(call(permissions::channel, permissions::ensureMicrophoneAuthorized), expected);
    EXPECT_EQ(call(permissions::channel, permissions::ensureSpeechRecognitionAuthorized), GetParam().speechAuthorized);
    EXPECT_EQ(call(permissions::channel, permissions::microphonePermissionStatus), GetParam().microphoneStatus);
    EXPECT_EQ(call(permissions::channel, permissions::speechRecognitionPermissionStatus), GetParam().speechStatus);
    EXPECT_EQ(call(permissions::channel, permissions::openMicrophoneSettings), engine::ChannelValue{});
    EXPECT_TRUE(platform.settingsPanes->opened().empty()) << "nothing is opened for the two permissions";
    EXPECT_TRUE(isUnhandled(permissions::channel, QStringLiteral("requestEverything")));
}

// Checks and status disagree in two profiles. With speech-microphone-permission-denied three
// checks answer true, false, false while the status stays authorized, and the revoked profile
// refuses its first check with the status still authorized. In microphone-permission-denied both
// say no.
INSTANTIATE_TEST_SUITE_P(
    Profiles, PermissionsTwinTest,
    ::testing::Values(
        PermissionCase{"microphone-permission-denied", {false, false}, true, "denied", "authorized"},
        PermissionCase{"microphone-permission-revoked-after-startup", {false}, true, "authorized", "authorized"},
        PermissionCase{"speech-microphone-permission-denied", {true, false, false}, true, "authorized", "authorized"},
        PermissionCase{"speech-permission-denied", {true}, false, "authorized", "denied"},
        PermissionCase{"speech-empty", {true, true}, true, "authorized", "authorized"}),
    [](const auto& info) { return std::to_string(info.index); });

class MicrophoneTwinTest : public E2EBoundaryTest { };

TEST_F(MicrophoneTwinTest, ASuccessfulStartSendsExactlyOneReadingOfTheProfile)
{
    installProfile(QStringLiteral("microphone-no-signal"));
    const auto levels = listen(microphone::levels);
    EXPECT_EQ(call(microphone::channel, microphone::start), engine::ChannelValue{});
    runPendingEvents();
    // Ten more virtual seconds would bring out a repeated reading, so the count below covers a
    // running microphone and not just its start.
    platform.clock->advance(10s);
    runPendingEvents();
    ASSERT_EQ(levels->events.size(), 1u);
    EXPECT_EQ(levels->events[0], (engine::ChannelValue{{"level", 0.0}, {"peak", 0.0}}));
    EXPECT_EQ(call(microphone::channel, microphone::stop), engine::ChannelValue{});
}

TEST_F(MicrophoneTwinTest, TheOnceProfileFailsOnlyTheFirstStartAndAReadingWithoutListenerIsLost)
{
    installProfile(QStringLiteral("microphone-device-unavailable-once"));
    const engine::ChannelError first = callError(microphone::channel, microphone::start);
    EXPECT_EQ(first.code(), "microphone_device_unavailable");
    EXPECT_FALSE(first.message());
    EXPECT_EQ(call(microphone::channel, microphone::start), engine::ChannelValue{});
    // Lets the reading of the second start go out before a listener exists. Were it kept for
    // later, the single event counted below would be two.
    runPendingEvents();
    const auto levels = listen(microphone::levels);
    EXPECT_EQ(call(microphone::channel, microphone::start), engine::ChannelValue{});
    runPendingEvents();
    ASSERT_EQ(levels->events.size(), 1u);
    EXPECT_EQ(levels->events[0], (engine::ChannelValue{{"level", 0.7}, {"peak", 0.7}}));
}

struct SpeechCase {
    const char* profile;
    QString transcript;
    // None means that the stop succeeds and answers with the transcript.
    std::optional<QString> stopError;
};

void PrintTo(const SpeechCase& c, std::ostream* out)
{
    *out << c.profile;
}

class SpeechTwinTest : public E2EBoundaryTest, public ::testing::WithParamInterface<SpeechCase> { };

TEST_P(SpeechTwinTest, StartSendsTheTranscriptAndStopAnswersOrFailsAsScripted)
{
    installProfile(QString::fromUtf8(GetParam().profile));
    const auto updates = listen(speech::updates);
    EXPECT_EQ(call(speech::channel, speech::start, engine::ChannelValue{{"dialect", "en-US"}}), engine::ChannelValue{});
    runPendingEvents();
    ASSERT_EQ(updates->events.size(), 1u);
    EXPECT_EQ(
        updates->events[0],
        (engine::ChannelValue{
            {"transcript", GetParam().transcript}, {"elapsedMilliseconds", 1000}, {"level", 0.7}, {"peak", 0.7}}));
    // A profile whose stop fails has still sent its transcript on start. A stop that succeeds
    // repeats the transcript, time and peak of that update but leaves out the level.
    if (GetParam().stopError) {
        const engine::ChannelError error = callError(speech::channel, speech::stop);
        EXPECT_EQ(error.code(), *GetParam().stopError);
        EXPECT_FALSE(error.message());
    } else {
        EXPECT_EQ(call(speech::channel, speech::stop),
                  (engine::ChannelValue{
                      {"transcript", GetParam().transcript}, {"elapsedMilliseconds", 1000}, {"peak", 0.7}}));
    }
    // Cancel is accepted even after a stop, whether that stop succeeded or failed.
    EXPECT_EQ(call(speech::channel, speech::cancel), engine::ChannelValue{});
    EXPECT_TRUE(isUnhandled(speech::channel, QStringLiteral("pause")));
}

// Transcripts come through as scripted: three blanks stay three blanks and are not trimmed away.
INSTANTIATE_TEST_SUITE_P(
    Profiles, SpeechTwinTest,
    ::testing::Values(SpeechCase{"speech-empty", QString(), std::nullopt},
                      SpeechCase{"speech-whitespace", QStringLiteral("   "), std::nullopt},
                      SpeechCase{"speech-no-speech", QStringLiteral("Hello I want to practice English today"),
                                 QStringLiteral("speech_native_error.kAFAssistantErrorDomain.1110")},
                      SpeechCase{"speech-stop-native-error", QStringLiteral("Hello I want to practice English today"),
                                 QStringLiteral("speech_native_error.controlled.stop")},
                      SpeechCase{"speech-mismatch", QStringLiteral("This is a different sentence."), std::nullopt},
                      // Without a gate the deferred profile answers at once.
                      SpeechCase{"speech-conversation-transcript-deferred",
                                 QStringLiteral("Hello, I want to practice English today."), std::nullopt}),
    [](const auto& info) { return std::to_string(info.index); });

class ControlledBridgeTest : public E2EBoundaryTest { };

TEST_F(ControlledBridgeTest, TheRealBridgeServesStartsWithTheProfilesCodesWithoutOpeningAudio)
{
    installProfile(QStringLiteral("speech-native-error"));
    // The second start shows that this failure repeats, unlike that of the profiles that fail
    // once. The start passes no dialect, yet the scripted code comes back and not the dialect
    // error.
    for (int start = 0; start < 2; ++start) {
        const engine::ChannelError error = callError(speech::channel, speech::start);
        EXPECT_EQ(error.code(), "speech_native_error.controlled.1");
    }
    EXPECT_EQ(platform.audioCapture->startCount(), 0);
}

TEST(SetupE2EScriptedStartErrors, CountStartsOverTheWholeProcess)
{
    const auto clock = std::make_shared<VirtualClock>();
    QTemporaryDir folder;
    const auto adapterOf = [&](const char* profile) {
        return SetupE2EBoundaryAdapter::fromCommandLine(
            CommandLine({QStringLiteral("kelmora"), QStringLiteral("--e2e-setup-boundary=") + profile}),
            SetupE2EDebugState(QDir(folder.path()).filePath("state.json"), clock), clock);
    };
    const QString conflict = QStringLiteral("speech_native_error.kAFAssistantErrorDomain.1100");
    // Asking for the code is itself what moves the script on, so it has to be asked once per start
    // and of the same adapter. Here three starts get the conflict and the fourth gets none.
    const auto twice = adapterOf("speech-transient-conflict-twice");
    EXPECT_EQ(twice->speechStartErrorCode(), conflict);
    EXPECT_EQ(twice->speechStartErrorCode(), conflict);
    EXPECT_EQ(twice->speechStartErrorCode(), conflict);
    EXPECT_EQ(twice->speechStartErrorCode(), std::nullopt);

    // The busy input does not wear off: microphone and speech both get the code in all three
    // rounds.
    const auto busy = adapterOf("microphone-input-busy");
    for (int attempt = 0; attempt < 3; ++attempt) {
        EXPECT_EQ(busy->microphoneStartErrorCode(), "audio_input_busy");
        EXPECT_EQ(busy->speechStartErrorCode(), "audio_input_busy");
    }
    const auto unavailable = adapterOf("speech-recognizer-unavailable");
    EXPECT_EQ(unavailable->speechStartErrorCode(), "speech_recognizer_unavailable");
    EXPECT_EQ(unavailable->speechStartErrorCode(), std::nullopt);
    EXPECT_EQ(adapterOf("microphone-native-error")->microphoneStartErrorCode(),
              "microphone_native_error.invalid_audio_format.0");

    // This profile scripts both the attempts and the start errors. The live one below forces a
    // failure of the first attempt and leaves the starts without a scripted error. The hooks are
    // checked only for being set and are not called.
    const SpeechRecognitionHooks replays = adapterOf("speech-stop-transient-four")->speechRecognitionHooks();
    EXPECT_TRUE(replays.controlledAttemptRunner);
    EXPECT_TRUE(replays.controlledStartErrorCode);
    const SpeechRecognitionHooks live = adapterOf("speech-stop-transient-live-once")->speechRecognitionHooks();
    EXPECT_TRUE(live.forcedFirstAttemptFailure);
    EXPECT_FALSE(live.controlledStartErrorCode);
}

TEST(ControlledSpeechAttemptRunnerTest, FailsTheScriptedAttemptsThenGivesTheTranscriptAndACancelDropsTheOutcome)
{
    // One failing attempt is scripted, so attempt 1 gives the native error and attempt 2 the text.
    const auto runner = std::make_shared<ControlledSpeechAttemptRunner>(1, QStringLiteral("Hello"));
    std::vector<SpeechRecognitionAttemptOutcome> outcomes;
    const auto collect = [&](const SpeechRecognitionAttemptOutcome& outcome) { outcomes.push_back(outcome); };
    runner->run(1, {}, collect);
    EXPECT_TRUE(outcomes.empty()) << "delivered on a later turn";
    runPendingEvents();
    runner->run(2, {}, collect);
    runPendingEvents();
    // The cancel comes before the events run, so the outcome of attempt 3 is still pending and is
    // dropped: three runs leave two outcomes.
    runner->run(3, {}, collect);
    runner->cancel();
    runPendingEvents();
    ASSERT_EQ(outcomes.size(), 2u);
    const auto* failure = std::get_if<platform::NativeError>(&outcomes[0]);
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(failure->domain, "kAFAssistantErrorDomain");
    EXPECT_EQ(failure->code, 1107);
    EXPECT_EQ(std::get<RecognizedTranscript>(outcomes[1]).text, "Hello");
}

class HeldStopTest : public E2EBoundaryTest {
protected:
    QString gate() const { return file(QStringLiteral("gate")); }
    // The host puts its receipt beside the gate, under the gate's full name plus this suffix.
    QString receipt() const { return gate() + QStringLiteral(".receipt.json"); }
};

TEST_F(HeldStopTest, TheStopWaitsForExactlyReleaseWithReceiptsAndAtMostSixPartialUpdates)
{
    // The gate has to exist before the stop, which otherwise fails, but it must not hold the
    // releasing word yet.
    writeFile(gate(), "");
    installProfile(QStringLiteral("speech-conversation-transcript-deferred"),
                   {QStringLiteral("--e2e-stt-gate=") + gate()});
    const auto updates = listen(speech::updates);
    EXPECT_EQ(call(speech::channel, speech::start), engine::ChannelValue{});
    std::optional<engine::ChannelValue> answer;
    const engine::MethodChannel library(messenger, speech::channel);
    // Awaiting the stop here would block the test, which still has to write the release, so it
    // runs detached and leaves its result in answer.
    auto stop = [&]() -> QCoro::Task<void> { answer = co_await library.invoke(speech::stop); };
    runDetached(stop, QStringLiteral("test.stop"));
    // The ready receipt shows that the stop has reached the gate; the partial updates and the
    // release are tried only after it.
    ASSERT_TRUE(waitUntil([&] { return readJson(receipt()).has_value(); }));
    EXPECT_EQ(readJson(receipt()), (json::Json{{"ready", true}, {"released", false}}));

    // Ten intervals pass but just six partial updates may come, so the surplus ticks show the
    // limit. With the update of the start that makes 1 + 6 = 7 events.
    for (int tick = 0; tick < 10; ++tick)
        platform.clock->advance(SetupE2EBoundaryAdapter::snapshotInterval);
    runPendingEvents();
    ASSERT_EQ(updates->events.size(), 7u) << "the start's update and six partial ones";
    EXPECT_EQ(updates->events[6],
              (engine::ChannelValue{{"transcript", "Hello, I want to practice"},
                                    {"elapsedMilliseconds", 1500},
                                    {"level", 0.8},
                                    {"peak", 0.8}}));

    writeFile(gate(), "release\n");
    // The condition is never true, so this only waits out the 300 ms in which a wrongly accepted
    // release would show.
    waitUntil([] { return false; }, 300ms);
    EXPECT_FALSE(answer) << "only the bare word releases";
    writeFile(gate(), "release");
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
    // The answer is the scripted one and not the last partial update: 1000 ms and a peak of 0.7,
    // where events[6] had 1500 and 0.8.
    EXPECT_EQ(*answer,
              (engine::ChannelValue{{"transcript", "Hello, I want to practice English today."},
                                    {"elapsedMilliseconds", 1000},
                                    {"peak", 0.7}}));
    // Polled, as the receipt need not be rewritten by the time the answer arrives.
    ASSERT_TRUE(waitUntil([&] { return readJson(receipt()) == json::Json{{"ready", true}, {"released", true}}; }));
}

TEST_F(HeldStopTest, AMissingGateFileFailsTheStopAfterTheReadyReceipt)
{
    installProfile(QStringLiteral("speech-conversation-transcript-deferred"),
                   {QStringLiteral("--e2e-stt-gate=") + gate()});
    // No gate file was written. The stop still leaves a receipt with ready true and released
    // false, so a reader of it sees that the gate was reached but not passed.
    const engine::ChannelError error = callError(speech::channel, speech::stop);
    EXPECT_EQ(error.code(), "e2e_gate_open_failed");
    ASSERT_TRUE(waitUntil([&] { return readJson(receipt()) == json::Json{{"ready", true}, {"released", false}}; }));
}

} // namespace
} // namespace kelmora::host
