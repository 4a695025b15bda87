#pragma once

#include <QAnimationDriver>

#include <chrono>

namespace kelmora {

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

} // namespace kelmora
