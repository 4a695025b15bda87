/*
 * Drives a timer from a shared virtual clock to check when its actions run, and that restarting,
 * stopping or destroying it cancels what was scheduled.
 */
#include "base/clock_timer.h"
#include "tests/support/virtual_clock.h"

#include <gtest/gtest.h>

#include <memory>

namespace kelmora::test {
namespace {

using namespace std::chrono_literals;

TEST(ClockTimer, FiresOnceOrRepeatedlyUntilStopped)
{
    const auto clock = std::make_shared<VirtualClock>();
    ClockTimer timer(clock);
    int once = 0;
    timer.startOnce(1s, [&] { ++once; });
    clock->advance(999ms);
    EXPECT_EQ(once, 0);
    clock->advance(5s);
    EXPECT_EQ(once, 1);
    EXPECT_FALSE(timer.isActive());

    int ticks = 0;
    timer.startRepeating(500ms, [&] { ++ticks; });
    // Ticks fall 500, 1000 and 1500ms after the start; a fourth would need 2000ms.
    clock->advance(1600ms);
    EXPECT_EQ(ticks, 3);
    timer.stop();
    clock->advance(2s);
    EXPECT_EQ(ticks, 3);
}

TEST(ClockTimer, RestartingReplacesTheEarlierRunAndDestroyingEndsIt)
{
    const auto clock = std::make_shared<VirtualClock>();
    int first = 0;
    int second = 0;
    {
        ClockTimer timer(clock);
        timer.startOnce(1s, [&] { ++first; });
        clock->advance(600ms);
        timer.startOnce(1s, [&] { ++second; });
        // Time is now 1200ms, past the first run's due time of 1000ms but short of the second's
        // 1600ms.
        clock->advance(600ms);
        EXPECT_EQ(first, 0) << "replaced";
        clock->advance(400ms);
        EXPECT_EQ(second, 1) << "due one second after the restart";
        timer.startRepeating(100ms, [&] { ++first; });
    }
    clock->advance(1s);
    EXPECT_EQ(first, 0);
}

TEST(ClockTimer, AnActionMayStopOrDestroyItsTimer)
{
    const auto clock = std::make_shared<VirtualClock>();
    auto timer = std::make_unique<ClockTimer>(clock);
    int ticks = 0;
    // The second tick destroys the timer while its own action is still running. The eight
    // intervals left in the second must then pass without another tick.
    timer->startRepeating(100ms, [&] {
        if (++ticks == 2)
            timer.reset();
    });
    clock->advance(1s);
    EXPECT_EQ(ticks, 2);
}

} // namespace
} // namespace kelmora::test
