/*
 * Checks the small parts below the microphone bridge without a platform or an event loop. A
 * buffer's RMS is mapped to a level from 0 to 1, the level signal smooths the published levels and
 * remembers their peak, the lease gives the audio input to one owner, and a native error is turned
 * into a channel error code. The expected numbers pin the constants of the mapping and the
 * smoothing, so changing one of those means changing these tables too.
 */
#include "host/microphone/audio_input_lease.h"
#include "host/microphone/microphone_level_calibration.h"
#include "host/microphone/microphone_level_signal.h"
#include "host/microphone/native_error_code.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace kelmora::host {
namespace {

// A steady buffer whose RMS is exactly `rms`.
std::vector<float> steadyBuffer(float rms)
{
    return std::vector<float>(1024, rms);
}

TEST(MicrophoneLevelCalibration, MapsTheRmsBetweenTheFloorAndTheSpanOntoZeroToOne)
{
    // The level is (rms - 0.002) / 0.013, held between 0 and 1: 0.0085 gives 0.0065 / 0.013 = 0.5,
    // and anything from 0.015 up gives 1.
    const std::pair<float, double> table[] = {
        {0.0f, 0.0}, {0.001f, 0.0}, {0.002f, 0.0}, {0.0085f, 0.5}, {0.015f, 1.0}, {0.5f, 1.0},
    };
    for (const auto& [rms, level] : table)
        EXPECT_NEAR(microphoneLevel(steadyBuffer(rms)), level, 1e-6) << "rms " << rms;
    EXPECT_EQ(microphoneLevel({}), 0.0);
}

TEST(MicrophoneLevelCalibration, TheMeanSquareMustBeAboveTheSinglePrecisionSquareOfTheFloor)
{
    // The square is taken in single precision and lands slightly above 4e-6, which decides on
    // which side of the floor a borderline buffer falls.
    EXPECT_EQ(double(0.002f * 0.002f), 4.000000444648322e-06);
    // Alternating signs keep the mean at zero: only the RMS counts.
    std::vector<float> alternating(1024);
    for (size_t index = 0; index < alternating.size(); ++index)
        alternating[index] = index % 2 ? -0.0085f : 0.0085f;
    EXPECT_NEAR(microphoneLevel(alternating), 0.5, 1e-6);
    const float infinite = std::numeric_limits<float>::infinity();
    // An infinite sample makes the mean square infinite, and that counts as silence, not as full
    // level.
    EXPECT_EQ(microphoneLevel(std::vector<float>{infinite, 0.1f}), 0.0);
}

TEST(MicrophoneLevelSignal, RisesFastFallsSlowlyAndKeepsTheHighestBufferAsPeak)
{
    MicrophoneLevelSignal signal;
    signal.publish(1);
    EXPECT_DOUBLE_EQ(signal.read().level, 0.72);
    // Each step leaves 28% of the distance to 1. After 61 publishes the rest is below double
    // precision, so the level can be compared exactly.
    for (int step = 0; step < 60; ++step)
        signal.publish(1);
    ASSERT_EQ(signal.read().level, 1.0);
    signal.publish(0);
    EXPECT_DOUBLE_EQ(signal.read().level, 0.72);
    EXPECT_EQ(signal.read().peak, 1.0);

    signal.reset();
    signal.publish(0.4);
    signal.publish(0.1);
    EXPECT_EQ(signal.read().peak, 0.4) << "the peak is the highest buffer level, not the smoothed level";
    // The first buffer raises the level to 0.4 * 0.72 = 0.288, and the quieter one lowers it to
    // 0.23536.
    EXPECT_NEAR(signal.read().level, 0.288 + (0.1 - 0.288) * 0.28, 1e-12);
    signal.reset();
    EXPECT_EQ(signal.read().level, 0.0);
    EXPECT_EQ(signal.read().peak, 0.0);
}

TEST(MicrophoneLevelSignal, ValuesThatAreNotFiniteCountAsZeroAndOthersAreClamped)
{
    MicrophoneLevelSignal signal;
    signal.publish(std::numeric_limits<double>::quiet_NaN());
    signal.publish(std::numeric_limits<double>::infinity());
    // Infinity is not clamped to 1 but counts as 0, whereas finite values go to the nearer bound:
    // -3 to 0 and 7 to 1.
    signal.publish(-3);
    EXPECT_EQ(signal.read().level, 0.0);
    EXPECT_EQ(signal.read().peak, 0.0);
    signal.publish(7);
    EXPECT_EQ(signal.read().peak, 1.0);
    EXPECT_DOUBLE_EQ(signal.read().level, 0.72);
}

TEST(AudioInputLease, HasOneOwnerWhomOnlyItsOwnReleaseFrees)
{
    AudioInputLease lease;
    const QUuid meter = QUuid::createUuid();
    const QUuid dictation = QUuid::createUuid();
    EXPECT_TRUE(lease.acquire(meter));
    EXPECT_FALSE(lease.acquire(meter)) << "the owner itself is refused like anyone";
    EXPECT_FALSE(lease.acquire(dictation));
    // A release from an id that does not hold the lease is ignored, so a late one cannot take the
    // input from the current owner.
    lease.release(dictation);
    EXPECT_EQ(lease.owner(), meter) << "a stale release changes nothing";
    lease.release(meter);
    EXPECT_EQ(lease.owner(), std::nullopt);
    EXPECT_TRUE(lease.acquire(dictation));
}

TEST(NativeErrorCode, KeepsLettersDigitsUnderscoresAndHyphensOfTheDomain)
{
    // Other characters become an underscore, and the emoji gives one although it takes two UTF-16
    // units. An empty domain leaves two dots in a row.
    const struct {
        platform::NativeError error;
        const char16_t* code;
    } table[] = {
        {{.domain = QStringLiteral("com.apple.coreaudio.avfaudio"), .code = -10868},
         u"microphone_native_error.com_apple_coreaudio_avfaudio.-10868"},
        {{.domain = QStringLiteral("kAF Assistant-Error_Domain"), .code = 203},
         u"microphone_native_error.kAF_Assistant-Error_Domain.203"},
        {{.domain = QStringLiteral("Zürich\U0001F600"), .code = 0}, u"microphone_native_error.Z_rich_.0"},
        {{.domain = QString(), .code = 7}, u"microphone_native_error..7"},
    };
    for (const auto& row : table)
        EXPECT_EQ(nativeErrorCode(QStringLiteral("microphone_native_error"), row.error), QString::fromUtf16(row.code));
}

} // namespace
} // namespace kelmora::host
