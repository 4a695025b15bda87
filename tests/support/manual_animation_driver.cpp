/*
 * Ties the installation of a Qt animation driver to an object's lifetime and steps its clock by
 * hand.
 */
#include "tests/support/manual_animation_driver.h"

#include "tests/support/pending_events.h"

namespace kelmora::test {

ManualAnimationDriver::ManualAnimationDriver()
{
    install();
}

ManualAnimationDriver::~ManualAnimationDriver()
{
    uninstall();
}

void ManualAnimationDriver::advanceBy(std::chrono::milliseconds step)
{
    runPendingEvents();
    elapsed_ += step.count();
    // Qt reads elapsed() during this call, so the clock must already have moved.
    advanceAnimation();
}

KeptRunningAnimation::KeptRunningAnimation()
{
    animation_.setDuration(1000);
    animation_.setLoopCount(-1);
    animation_.start();
}

} // namespace kelmora::test
