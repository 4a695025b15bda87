/*
 * Checks the rules of a microphone reading: a window of exactly twenty levels and a peak that
 * never falls. Each withSample call returns a new reading with the oldest level dropped, the new
 * one appended and both numbers limited to the range 0 to 1.
 */
#include "app/channels/contracts/microphone_reading.h"
#include "base/errors.h"

#include <gtest/gtest.h>

#include <limits>

namespace kelmora::test {
namespace {

TEST(MicrophoneReadingTest, HoldsExactlyTwentyLevels)
{
    // Tries no levels and the counts one below and one above the limit.
    for (qsizetype count : {0, 19, 21}) {
        try {
            MicrophoneReading(QList<double>(count, 0.5), 0.5);
            FAIL() << count << " levels were accepted";
        } catch (const ArgumentError& error) {
            EXPECT_EQ(error.argumentName(), QStringLiteral("levels"));
            EXPECT_EQ(error.message(), QStringLiteral("must contain 20 samples"));
        }
    }
    const auto silent = MicrophoneReading::silent();
    EXPECT_EQ(silent.levels(), QList<double>(20, 0.0));
    EXPECT_EQ(silent.peak(), 0.0);
}

TEST(MicrophoneReadingTest, SampleSlidesTheWindowAndClampsBothNumbers)
{
    // The level 1.7 is cut to 1.0 and appended after nineteen zeros. The given peak -0.2 is cut to
    // 0.0, so the peak 1.0 comes from the level.
    const auto reading = MicrophoneReading::silent().withSample(1.7, -0.2);
    QList<double> expected(19, 0.0);
    expected.append(1.0);
    EXPECT_EQ(reading.levels(), expected);
    EXPECT_EQ(reading.peak(), 1.0);

    // The earlier 1.0 moves from index 19 to 18 as 0.25 takes the last place.
    const auto next = reading.withSample(0.25, 0.3);
    EXPECT_EQ(next.levels().front(), 0.0);
    EXPECT_EQ(next.levels().at(18), 1.0);
    EXPECT_EQ(next.levels().back(), 0.25);
    EXPECT_EQ(next.peak(), 1.0); // the peak never falls
}

TEST(MicrophoneReadingTest, PeakIsTheLargestOfOldPeakLevelAndGivenPeak)
{
    EXPECT_EQ(MicrophoneReading::silent().withSample(0.2, 0.6).peak(), 0.6);
    EXPECT_EQ(MicrophoneReading::silent().withSample(0.7, 0.1).peak(), 0.7);
}

TEST(MicrophoneReadingTest, LevelsThatAreNotFiniteAreFormatErrors)
{
    const double infinity = std::numeric_limits<double>::infinity();
    const double notANumber = std::numeric_limits<double>::quiet_NaN();
    for (double bad : {infinity, -infinity, notANumber}) {
        // Clamping alone would turn infinity into 1.0, so such values have to be refused rather
        // than limited.
        EXPECT_THROW(MicrophoneReading::silent().withSample(bad, 0.0), FormatError);
        EXPECT_THROW(MicrophoneReading::silent().withSample(0.0, bad), FormatError);
    }
    try {
        MicrophoneReading::normalizeLevel(infinity);
    } catch (const FormatError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Native audio level must be finite."));
    }
}

} // namespace
} // namespace kelmora::test
