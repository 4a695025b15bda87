#pragma once

#include "base/clock.h"

#include <chrono>
#include <functional>
#include <memory>

namespace kelmora::host {

// A cancellable delayed action on the clock. Arming again replaces the earlier action;
// cancelling, or destroying the timer, makes sure a pending action never runs.
class OneShotTimer {
public:
    explicit OneShotTimer(std::shared_ptr<Clock> clock);
    ~OneShotTimer();
    OneShotTimer(const OneShotTimer&) = delete;
    OneShotTimer& operator=(const OneShotTimer&) = delete;

    void arm(std::chrono::milliseconds delay, std::function<void()> action);
    void cancel();
    bool isArmed() const { return *armed_ != 0; }

private:
    std::shared_ptr<Clock> clock_;
    // The generation of the armed action, 0 when none is armed; a delay that wakes for another
    // generation does nothing.
    std::shared_ptr<std::uint64_t> armed_ = std::make_shared<std::uint64_t>(0);
    std::uint64_t lastGeneration_ = 0;
};

} // namespace kelmora::host
