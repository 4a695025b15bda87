/*
 * Runs each action from a detached task that is never stopped, so replacing or cancelling it only
 * changes a shared generation number, which the task checks when its delay ends.
 */
#include "host/speech_synthesis/one_shot_timer.h"

#include "base/detached_task.h"

namespace kelmora::host {

OneShotTimer::OneShotTimer(std::shared_ptr<Clock> clock)
    : clock_(std::move(clock))
{
}

OneShotTimer::~OneShotTimer()
{
    cancel();
}

void OneShotTimer::arm(std::chrono::milliseconds delay, std::function<void()> action)
{
    const std::uint64_t generation = ++lastGeneration_;
    *armed_ = generation;
    std::weak_ptr<std::uint64_t> armed = armed_;
    runDetached(
        [clock = clock_, armed, generation, delay, action = std::move(action)]() -> QCoro::Task<void> {
            co_await clock->delay(delay);
            const std::shared_ptr<std::uint64_t> current = armed.lock();
            // Armed twice, the timer holds generation 2; the first delay wakes with 1 and returns.
            if (!current || *current != generation)
                co_return;
            *current = 0;
            // Already disarmed here, so the action may arm the timer again.
            action();
        },
        QStringLiteral("one_shot_timer"));
}

void OneShotTimer::cancel()
{
    *armed_ = 0;
}

} // namespace kelmora::host
