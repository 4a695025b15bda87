/*
 * Drives the microphone bridge over its method channel against a scripted platform, and checks the
 * answers, the level events and the state left behind in the audio capture. Samples go in through
 * `deliver`, time passes when a test advances the scripted clock, and `runPendingEvents` then lets
 * queued events reach the recorder that `listen` returned. Several cases end with one more start,
 * because an accepted start is what shows that the audio input was given back. The last test puts
 * the real Linux backend behind the bridge and keeps the permissions and the clock scripted.
 */
#include "host/microphone/audio_input_lease.h"
#include "host/microphone/microphone_bridge.h"
#include "host/platform/audio_capture/linux_audio_capture.h"
#include "tests/support/host_channels_fixture.h"
#include "tests/support/task_probe.h"

#include <limits>
#include <vector>

namespace kelmora::host {
namespace {

using namespace kelmora::test;
using namespace std::chrono_literals;
using platform::AudioPermission;
using platform::PermissionStatus;

const QString channel = MicrophoneBridge::channelName;

// A steady buffer that calibrates to `level` (0 < level < 1).
std::vector<float> bufferAtLevel(double level)
{
    // Inverts the calibration: level 0 lies at an RMS of 0.002 and level 1 at 0.015, so level 0.5
    // becomes 0.002 + 0.5 * 0.013 = 0.0085. All samples are equal, which makes that value the RMS
    // of the buffer.
    return std::vector<float>(1024, float(0.002 + level * 0.013));
}

engine::ChannelValue levels(double level, double peak)
{
    return engine::ChannelValue{{"level", level}, {"peak", peak}};
}

class MicrophoneBridgeTest : public HostChannelsTest {
protected:
    void SetUp() override
    {
        // Tests begin with the permission granted. One that needs a refusal changes the status
        // after `install()`, which works because the bridge looks at it again on each start.
        platform.permissions->setStatus(AudioPermission::microphone, PermissionStatus::authorized);
        install();
    }
};

TEST_F(MicrophoneBridgeTest, StartCapturesAndSendsLevelAndPeakEveryHalfSecond)
{
    const auto received = listen(MicrophoneBridge::levelsChannelName);
    EXPECT_EQ(call(channel, "start"), engine::ChannelValue());
    EXPECT_TRUE(platform.audioCapture->isRunning());
    EXPECT_TRUE(platform.audioCapture->hasTap());

    platform.audioCapture->deliver(bufferAtLevel(0.5));
    platform.clock->advance(499ms);
    EXPECT_TRUE(received->events.empty()) << "the first event comes half a second after the answer";
    platform.clock->advance(1ms);
    runPendingEvents();
    ASSERT_EQ(received->events.size(), 1u);
    const engine::ChannelValue first = received->events[0];
    // A rising level moves 72% of the way to the new value, so one buffer at 0.5 gives 0.5 * 0.72
    // = 0.36, while the peak takes the unsmoothed 0.5. The tolerance covers the single-precision
    // samples.
    EXPECT_NEAR(first.value("level").toDouble(), 0.36, 1e-5);
    EXPECT_NEAR(first.value("peak").toDouble(), 0.5, 1e-5);

    platform.audioCapture->deliver({});
    platform.clock->advance(500ms);
    runPendingEvents();
    ASSERT_EQ(received->events.size(), 2u);
    // A falling level moves only 28% of the way: 0.36 + (0 - 0.36) * 0.28 = 0.2592, the same as
    // 0.36 * 0.72. The peak does not fall with it.
    EXPECT_NEAR(received->events[1].value("level").toDouble(), 0.36 * 0.72, 1e-5)
        << "an empty buffer publishes level 0";
    EXPECT_NEAR(received->events[1].value("peak").toDouble(), 0.5, 1e-5);
}

TEST_F(MicrophoneBridgeTest, StopEndsCaptureReleasesTheInputAndResetsTheLevels)
{
    const auto received = listen(MicrophoneBridge::levelsChannelName);
    call(channel, "start");
    platform.audioCapture->deliver(bufferAtLevel(0.8));
    EXPECT_EQ(call(channel, "stop"), engine::ChannelValue());
    EXPECT_FALSE(platform.audioCapture->isRunning());
    EXPECT_FALSE(platform.audioCapture->hasTap());
    // Two seconds would hold four events if the half-second timer outlived the stop.
    platform.clock->advance(2s);
    runPendingEvents();
    EXPECT_TRUE(received->events.empty());

    call(channel, "start");
    platform.clock->advance(500ms);
    runPendingEvents();
    ASSERT_EQ(received->events.size(), 1u);
    EXPECT_EQ(received->events[0], levels(0, 0)) << "level and peak start from zero again";
}

TEST_F(MicrophoneBridgeTest, StopWithoutStartAnswersNull)
{
    EXPECT_EQ(call(channel, "stop"), engine::ChannelValue());
    EXPECT_EQ(platform.audioCapture->startCount(), 0);
}

TEST_F(MicrophoneBridgeTest, ASecondStartIsRefusedAndTheFirstCaptureContinues)
{
    call(channel, "start");
    EXPECT_EQ(callError(channel, "start").code(), "microphone_already_active");
    EXPECT_EQ(platform.audioCapture->startCount(), 1);
    EXPECT_TRUE(platform.audioCapture->isRunning());
}

TEST_F(MicrophoneBridgeTest, RefusalsBeforeTheLeaseChangeNothing)
{
    // Both obstacles are in place at once, so the code that comes back shows which check runs
    // first.
    platform.permissions->setStatus(AudioPermission::microphone, PermissionStatus::denied);
    platform.audioCapture->setHasInputDevice(false);
    EXPECT_EQ(callError(channel, "start").code(), "microphone_permission_required")
        << "the permission is checked first";

    platform.permissions->setStatus(AudioPermission::microphone, PermissionStatus::authorized);
    EXPECT_EQ(callError(channel, "start").code(), "microphone_device_unavailable");
    EXPECT_EQ(platform.audioCapture->startCount(), 0);
    EXPECT_FALSE(platform.audioCapture->hasTap());
}

TEST_F(MicrophoneBridgeTest, AnUnusableInputFormatGivesTheInputBack)
{
    // Rates of zero, NaN and infinity and a channel count of zero must each be refused. A lease
    // kept after one refusal would make the next start answer a different code, so the loop also
    // checks the release between the rows.
    const platform::AudioInputFormat unusable[] = {
        {.sampleRate = 0, .channelCount = 1},
        {.sampleRate = std::numeric_limits<double>::quiet_NaN(), .channelCount = 1},
        {.sampleRate = std::numeric_limits<double>::infinity(), .channelCount = 1},
        {.sampleRate = 48000, .channelCount = 0},
    };
    for (const platform::AudioInputFormat& format : unusable) {
        platform.audioCapture->setInputFormat(format);
        EXPECT_EQ(callError(channel, "start").code(), "microphone_native_error.invalid_audio_format.0");
        EXPECT_FALSE(platform.audioCapture->hasTap());
    }
    // The format is judged before the engine is started, so no start was attempted for the four
    // refusals.
    EXPECT_EQ(platform.audioCapture->startCount(), 0);
    platform.audioCapture->setInputFormat({.sampleRate = 44100, .channelCount = 2});
    EXPECT_EQ(call(channel, "start"), engine::ChannelValue()) << "the lease was given back each time";
}

TEST_F(MicrophoneBridgeTest, AnEngineStartFailureAnswersItsNativeCodeWithDetails)
{
    platform.audioCapture->setStartFailure(
        platform::NativeError{.domain = "com.apple.coreaudio.avfaudio", .code = -10868});
    const engine::ChannelError error = callError(channel, "start");
    // Dots separate the parts of the code, so those inside the domain become underscores, while
    // the minus sign of the number stays. The details carry the domain unchanged and the code as a
    // number.
    EXPECT_EQ(error.code(), "microphone_native_error.com_apple_coreaudio_avfaudio.-10868");
    EXPECT_EQ(error.message(), std::nullopt);
    EXPECT_EQ(error.details(), (engine::ChannelValue{{"domain", "com.apple.coreaudio.avfaudio"}, {"code", -10868}}));
    EXPECT_FALSE(platform.audioCapture->hasTap());

    platform.audioCapture->setStartFailure(std::nullopt);
    EXPECT_EQ(call(channel, "start"), engine::ChannelValue()) << "the failed start left the bridge idle";
}

TEST_F(MicrophoneBridgeTest, AStopDuringASlowStartAnswersAfterItAndClosesWhatItOpened)
{
    // Starts now stay pending until `releaseStarts()`, which leaves the bridge between idle and
    // capturing while the next calls arrive.
    platform.audioCapture->holdStarts();
    TaskProbe start(invoke(channel, "start"));
    runPendingEvents();
    // A start that is still pending already counts as active, otherwise two starts could open the
    // input together.
    EXPECT_EQ(callError(channel, "start").code(), "microphone_already_active");
    TaskProbe stop(invoke(channel, "stop"));
    runPendingEvents();
    EXPECT_FALSE(stop.isDone());

    // Letting the start go finishes both calls: the start still succeeds, and the waiting stop
    // then closes the capture it opened.
    platform.audioCapture->releaseStarts();
    runPendingEvents();
    ASSERT_TRUE(start.succeeded());
    ASSERT_TRUE(stop.succeeded());
    EXPECT_FALSE(platform.audioCapture->isRunning());
    EXPECT_FALSE(platform.audioCapture->hasTap());
    EXPECT_EQ(call(channel, "start"), engine::ChannelValue()) << "the input is free again";
}

TEST_F(MicrophoneBridgeTest, LevelsReachOnlyAListenerAndResumeWhenItListensAgain)
{
    call(channel, "start");
    platform.audioCapture->deliver(bufferAtLevel(0.5));
    // Two periods pass with nobody listening. Their events are dropped, and the new listener gets
    // its first one at the next half second.
    platform.clock->advance(1s);
    auto received = listen(MicrophoneBridge::levelsChannelName);
    EXPECT_TRUE(received->events.empty()) << "nothing is kept for a late listener";
    platform.clock->advance(500ms);
    runPendingEvents();
    EXPECT_EQ(received->events.size(), 1u);

    runCoroutine(received->subscription->cancel());
    platform.clock->advance(1s);
    runPendingEvents();
    EXPECT_EQ(received->events.size(), 1u);
    EXPECT_TRUE(platform.audioCapture->isRunning()) << "cancelling the levels does not stop the capture";

    received = listen(MicrophoneBridge::levelsChannelName);
    platform.clock->advance(500ms);
    runPendingEvents();
    EXPECT_EQ(received->events.size(), 1u);
}

TEST_F(MicrophoneBridgeTest, ADeviceThatDisappearsMidCaptureStillStopsCleanly)
{
    const auto received = listen(MicrophoneBridge::levelsChannelName);
    call(channel, "start");
    platform.audioCapture->deliver(bufferAtLevel(0.5));
    // Losing the device neither ends the level events nor frees the bridge; the client still has
    // to call stop.
    platform.audioCapture->loseDevice();
    platform.clock->advance(500ms);
    runPendingEvents();
    EXPECT_EQ(received->events.size(), 1u) << "the last level is still reported";
    EXPECT_EQ(call(channel, "stop"), engine::ChannelValue());
    EXPECT_EQ(platform.audioCapture->stopCount(), 1) << "the backend is told to close the lost device";
    // The answer names the missing device and not an active microphone, so the stop did return the
    // bridge to idle.
    EXPECT_EQ(callError(channel, "start").code(), "microphone_device_unavailable");
}

TEST_F(MicrophoneBridgeTest, OtherMethodsAreNotImplemented)
{
    // Method names are matched with their case, and the levels are events on a channel of their
    // own, not a method to call.
    EXPECT_TRUE(isUnhandled(channel, "Start"));
    EXPECT_TRUE(isUnhandled(channel, "levels"));
}

// This machine has no sound input: the real backend refuses cleanly.
TEST(LinuxMicrophone, WithoutAnInputDeviceStartAnswersTheDeviceError)
{
    const auto capture = std::make_shared<platform::LinuxAudioCapture>();
    // The expected refusal depends on the hardware, so a machine that has an input skips the test
    // instead of failing it.
    if (capture->hasInputDevice())
        GTEST_SKIP() << "this machine has an audio input";
    ScriptedPlatform platform;
    platform.permissions->setStatus(AudioPermission::microphone, PermissionStatus::authorized);
    engine::Messenger messenger;
    const auto bridge = MicrophoneBridge::create(messenger,
                                                 MicrophoneBridge::Services{
                                                     .capture = capture,
                                                     .permissions = platform.permissions,
                                                     .lease = std::make_shared<AudioInputLease>(),
                                                     .clock = platform.clock,
                                                 });
    try {
        // The permission is granted and the lease is new, which leaves the device check of the
        // real backend as the one that refuses.
        runCoroutine(engine::MethodChannel(messenger, channel).invoke("start"));
        ADD_FAILURE() << "start succeeded without a device";
    } catch (const engine::ChannelError& error) {
        EXPECT_EQ(error.code(), "microphone_device_unavailable");
    }
}

} // namespace
} // namespace kelmora::host
