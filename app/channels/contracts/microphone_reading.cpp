/*
 * Keeps a fixed-length window of levels as an immutable value: each new sample yields a new
 * reading.
 */
#include "app/channels/contracts/microphone_reading.h"

#include "base/errors.h"

#include <algorithm>
#include <cmath>

namespace kelmora {

MicrophoneReading::MicrophoneReading(QList<double> levels, double peak)
    : levels_(std::move(levels))
    , peak_(peak)
{
    if (levels_.size() != sampleCount)
        throw ArgumentError(QStringLiteral("levels"), QStringLiteral("must contain 20 samples"));
}

MicrophoneReading MicrophoneReading::silent()
{
    return MicrophoneReading(QList<double>(sampleCount, 0.0), 0.0);
}

double MicrophoneReading::normalizeLevel(double value)
{
    // Checked first because clamp would let NaN through.
    if (!std::isfinite(value))
        throw FormatError(QStringLiteral("Native audio level must be finite."));
    return std::clamp(value, 0.0, 1.0);
}

MicrophoneReading MicrophoneReading::withSample(double level, double peak) const
{
    const double newLevel = normalizeLevel(level);
    const double givenPeak = normalizeLevel(peak);
    // Dropping the oldest level leaves 19, and the append restores the 20 the constructor demands.
    QList<double> levels = levels_.mid(1);
    levels.append(newLevel);
    // With a peak of 0.4, a level of 0.7 and a given peak of 1.3, the last is clamped to 1.0 and
    // becomes the new peak.
    return MicrophoneReading(std::move(levels), std::max({peak_, newLevel, givenPeak}));
}

} // namespace kelmora
