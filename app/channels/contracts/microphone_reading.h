#pragma once

#include <QList>

namespace kelmora {

// A sliding window of the last 20 audio levels, oldest first, with the highest level seen
// since the capture started. Every capture starts from silent().
class MicrophoneReading {
public:
    static constexpr qsizetype sampleCount = 20;

    // Raises an argument error naming levels unless there are exactly 20.
    MicrophoneReading(QList<double> levels, double peak);

    static MicrophoneReading silent();

    // A host level as a value in [0, 1]; a value that is not finite is a format error.
    static double normalizeLevel(double value);

    const QList<double>& levels() const noexcept { return levels_; }
    double peak() const noexcept { return peak_; }

    // The window moved on by one level; the peak never falls.
    MicrophoneReading withSample(double level, double peak) const;

    bool operator==(const MicrophoneReading& other) const = default;

private:
    QList<double> levels_;
    double peak_;
};

} // namespace kelmora
