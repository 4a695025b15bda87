#pragma once

#include <QAnimationDriver>
#include <QVariantAnimation>

#include <chrono>

namespace kelmora::test {

// While it lives, Qt's animations of this thread advance only when the test says so: their
// time is this driver's, which starts at zero and moves only by `advanceBy`.
class ManualAnimationDriver : public QAnimationDriver {
public:
    ManualAnimationDriver();
    ~ManualAnimationDriver() override;

    // Runs the ready events (an animation started just now registers in a queued call), then
    // moves every running animation on by `step`.
    void advanceBy(std::chrono::milliseconds step);
    qint64 elapsed() const override { return elapsed_; }

private:
    qint64 elapsed_ = 0;
};

// Keeps one animation running while it lives. Qt counts a pause with no animation running as
// time gone by at the next start; a test that starts an animation after another has ended makes
// one of these after the driver, so every start counts from the driver's time.
class KeptRunningAnimation {
public:
    KeptRunningAnimation();

private:
    QVariantAnimation animation_;
};

} // namespace kelmora::test
