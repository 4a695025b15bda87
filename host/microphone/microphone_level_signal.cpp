/*
 * Folds each buffer's level into a peak that only reset() lowers and a smoothed level, both
 * changed under one mutex, so that read() copies a matching pair.
 */
#include "host/microphone/microphone_level_signal.h"

#include <algorithm>
#include <cmath>

namespace kelmora::host {

namespace {

constexpr double risingFactor = 0.72;
constexpr double fallingFactor = 0.28;

} // namespace

void MicrophoneLevelSignal::publish(double value)
{
    const double clamped = std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0;
    const std::lock_guard lock(mutex_);
    reading_.peak = std::max(reading_.peak, clamped);
    // From level 0, a value of 1 gives 0.72 and a second 0.9216; a 0 after that gives about 0.66.
    const double factor = clamped >= reading_.level ? risingFactor : fallingFactor;
    reading_.level += (clamped - reading_.level) * factor;
}

MicrophoneLevelSignal::Reading MicrophoneLevelSignal::read() const
{
    const std::lock_guard lock(mutex_);
    return reading_;
}

void MicrophoneLevelSignal::reset()
{
    const std::lock_guard lock(mutex_);
    reading_ = Reading{};
}

} // namespace kelmora::host
