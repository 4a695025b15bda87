/*
 * Checks the holder that passes captured buffers to a replaceable callback, across threads and
 * when the callback throws. Replacing the callback has to wait for a call in progress, so that
 * whatever the old one refers to can be destroyed afterwards.
 */
#include "host/platform/audio_capture/capture_tap.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>
#include <vector>

namespace kelmora::platform {
namespace {

using namespace std::chrono_literals;

TEST(CaptureTap, ReplacingTheTapWaitsForTheCallThatIsRunning)
{
    CaptureTap tap;
    std::promise<void> entered;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    bool oldTapFinished = false;
    tap.set([&](std::span<const float>) {
        entered.set_value();
        released.wait();
        oldTapFinished = true;
    });
    const std::vector<float> samples(1024, 0.1f);
    std::thread captureThread([&] { tap.deliver(samples); });
    // Without this wait the tap could be replaced before the delivery had entered it, and there
    // would be nothing to wait for.
    entered.get_future().wait();

    // The replacement blocks, so it needs its own thread: the test thread still has to release the
    // old tap.
    std::future<void> replaced = std::async(std::launch::async, [&] { tap.set({}); });
    EXPECT_EQ(replaced.wait_for(50ms), std::future_status::timeout) << "the old tap is still running";
    release.set_value();
    replaced.wait();
    EXPECT_TRUE(oldTapFinished);
    captureThread.join();

    tap.deliver(samples); // no tap: nothing happens
}

TEST(CaptureTap, ATapThatThrowsLosesOnlyItsBuffer)
{
    CaptureTap tap;
    int calls = 0;
    tap.set([&](std::span<const float>) {
        if (++calls == 1)
            throw std::runtime_error("broken buffer");
    });
    const std::vector<float> samples(4, 0.0f);
    // The first buffer throws inside the tap; the exception must not leave `deliver`, and the tap
    // stays set for the second buffer.
    tap.deliver(samples);
    tap.deliver(samples);
    EXPECT_EQ(calls, 2);
}

} // namespace
} // namespace kelmora::platform
