#pragma once

#include "base/clock.h"

#include <QDateTime>

#include <chrono>
#include <coroutine>
#include <cstdint>
#include <map>
#include <utility>

namespace kelmora::test {

// A clock that moves only when the test says so. Delays complete only in advance(): in order of
// their due time (equal times in the order they were asked for), each resumed on the event loop
// with the clock showing its due time, and the events it causes run before the next one fires,
// so that delays started by resumed code within the advanced span fire too. Nothing sleeps.
class VirtualClock final : public Clock {
public:
    // Starts at 2025-01-01 12:00:00 UTC and a monotonic reading of zero.
    VirtualClock();
    explicit VirtualClock(QDateTime start);

    QDateTime now() const override;
    std::chrono::milliseconds monotonicNow() const override;
    QCoro::Task<void> delay(std::chrono::milliseconds duration) override;

    // Moves both readings forward; advance(0ms) fires the delays due now.
    void advance(std::chrono::milliseconds duration);
    // A jump of the wall clock alone (a changed system time); delays are not affected.
    void setNow(QDateTime wallTime);
    // Delays asked for and not fired yet.
    int pendingDelayCount() const { return int(pending_.size()); }

private:
    struct DelayAwaiter {
        VirtualClock* clock;
        std::chrono::milliseconds dueAt;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiter);
        void await_resume() const noexcept { }
    };

    void moveTo(std::chrono::milliseconds monotonic);

    QDateTime wallAtZero_;
    std::chrono::milliseconds monotonic_{0};
    std::uint64_t nextSequence_ = 0;
    // Keyed by due time, then by order of asking.
    std::map<std::pair<std::chrono::milliseconds, std::uint64_t>, std::coroutine_handle<>> pending_;
};

} // namespace kelmora::test
