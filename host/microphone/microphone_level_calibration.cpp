#include "host/microphone/microphone_level_calibration.h"

#include <algorithm>
#include <cmath>

namespace kelmora::host {

namespace {

constexpr double floorRms = 0.002;
constexpr double spanRms = 0.013;
// The single-precision square of the single-precision floor, widened: the mean square must be
// above it before the root is taken.
constexpr double meanSquareThreshold = double(0.002f * 0.002f);

} // namespace

double microphoneLevel(std::span<const float> samples)
{
    if (samples.empty())
        return 0;
    double sum = 0;
    for (const float sample : samples)
        sum += double(sample * sample);
    const double meanSquare = sum / double(samples.size());
    if (!(meanSquare > meanSquareThreshold))
        return 0;
    const double rms = std::sqrt(meanSquare);
    if (!std::isfinite(rms) || !(rms > floorRms))
        return 0;
    return std::clamp((rms - floorRms) / spanRms, 0.0, 1.0);
}

} // namespace kelmora::host
