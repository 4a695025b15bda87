#pragma once

#include "base/clock.h"

#include <chrono>
#include <functional>
#include <memory>

namespace kelmora {

// A timer on a Clock: fires its action once or repeatedly on the UI thread, until stopped,
// restarted or destroyed; an action that throws goes to the detached-error sink. The action may
// stop or restart the timer, or destroy it.
class ClockTimer {
public:
    explicit ClockTimer(std::shared_ptr<Clock> clock);
    ~ClockTimer();
    ClockTimer(const ClockTimer&) = delete;
    ClockTimer& operator=(const ClockTimer&) = delete;

    // Fires once, `delay` from now; replaces whatever the timer was doing.
    void startOnce(std::chrono::milliseconds delay, std::function<void()> action);
    // Fires every `interval`, the first time one interval from now; replaces whatever the timer
    // was doing.
    void startRepeating(std::chrono::milliseconds interval, std::function<void()> action);
    void stop();
    bool isActive() const { return run_ != nullptr; }

private:
    struct Run;
    void start(std::chrono::milliseconds interval, std::function<void()> action, bool repeats);

    std::shared_ptr<Clock> clock_;
    std::shared_ptr<Run> run_;
};

} // namespace kelmora
