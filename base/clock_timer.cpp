#include "base/clock_timer.h"

#include "base/detached_task.h"

namespace kelmora {

struct ClockTimer::Run {
    ClockTimer* owner;
    std::function<void()> action;
};

ClockTimer::ClockTimer(std::shared_ptr<Clock> clock)
    : clock_(std::move(clock))
{
}

ClockTimer::~ClockTimer()
{
    stop();
}

void ClockTimer::startOnce(std::chrono::milliseconds delay, std::function<void()> action)
{
    start(delay, std::move(action), false);
}

void ClockTimer::startRepeating(std::chrono::milliseconds interval, std::function<void()> action)
{
    start(interval, std::move(action), true);
}

void ClockTimer::stop()
{
    run_.reset();
}

void ClockTimer::start(std::chrono::milliseconds interval, std::function<void()> action, bool repeats)
{
    run_ = std::make_shared<Run>(Run{.owner = this, .action = std::move(action)});
    // The waiting coroutine holds the run weakly: a stopped or replaced run ends it at its next wake.
    auto wait = [clock = clock_, weakRun = std::weak_ptr<Run>(run_), interval, repeats]() -> QCoro::Task<void> {
        do {
            co_await clock->delay(interval);
            const std::shared_ptr<Run> run = weakRun.lock();
            if (!run)
                co_return;
            if (!repeats)
                run->owner->run_.reset();
            // The action may destroy the timer; `run` keeps the action alive while it runs.
            runGuarded(QStringLiteral("clock_timer.action"), run->action);
        } while (!weakRun.expired());
    };
    runDetached(std::move(wait), QStringLiteral("clock_timer"));
}

} // namespace kelmora
