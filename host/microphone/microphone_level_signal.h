#pragma once

#include <mutex>

namespace kelmora::host {

// The smoothed input level and the peak since the last reset, both 0 to 1, shared by the
// capture thread (publish) and the UI thread (read). Thread-safe; the lock is held only for the
// arithmetic.
class MicrophoneLevelSignal {
public:
    struct Reading {
        double level = 0;
        double peak = 0;
    };

    // Takes one buffer's calibrated level: a value that is not finite counts as 0, others are
    // clamped to 0..1; the peak keeps the highest, the level rises fast (0.72 of the step) and
    // falls slowly (0.28).
    void publish(double value);
    // Level and peak read together.
    Reading read() const;
    void reset();

private:
    mutable std::mutex mutex_;
    Reading reading_;
};

} // namespace kelmora::host
