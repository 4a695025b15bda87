#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>

#include <chrono>

namespace kelmora {

// The one source of time and delays: services take a Clock so that tests can drive time with a
// virtual clock instead of sleeping.
class Clock {
public:
    virtual ~Clock() = default;

    // Wall-clock time, which can jump (the user sets the clock, a time zone changes).
    virtual QDateTime now() const = 0;
    // Monotonic time from an arbitrary origin, for measuring durations and deadlines.
    virtual std::chrono::milliseconds monotonicNow() const = 0;
    // Completes after the duration, on a later turn of the event loop (a duration of zero or less
    // still waits for a later turn).
    virtual QCoro::Task<void> delay(std::chrono::milliseconds duration) = 0;
};

class SystemClock final : public Clock {
public:
    QDateTime now() const override;
    std::chrono::milliseconds monotonicNow() const override;
    QCoro::Task<void> delay(std::chrono::milliseconds duration) override;
};

} // namespace kelmora
