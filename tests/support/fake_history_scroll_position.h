/*
 * Replaces a real scroll view with plain fields that a test sets and reads. Jumps and animations
 * are logged with their targets and move the offset, at once or, for an animation with `instant`
 * off, when finishAnimation() lets it go on.
 */
#pragma once

#include "app/screens/conversation/history/history_scroll_position.h"
#include "base/shared_completion.h"

#include <deque>
#include <vector>

namespace kelmora::test {

// A scroll position the test lays out by hand; animations wait for the test unless `instant`.
class FakeHistoryScrollPosition final : public HistoryScrollPosition {
public:
    bool isAttached() const override { return attached; }
    double offset() const override { return currentOffset; }
    double maximum() const override { return currentMaximum; }
    // The target is taken as given and not limited to currentMaximum, so the log and the offset
    // show exactly what the caller asked for.
    void jumpTo(double target) override
    {
        jumps.push_back(target);
        currentOffset = target;
    }
    QCoro::Task<void> animateTo(double target, std::chrono::milliseconds duration) override
    {
        animations.push_back({target, duration});
        // The flag is read once per animation, so switching it later does not release one that is
        // already waiting.
        if (!instant) {
            const SharedCompletion<void> release;
            running.push_back(release);
            co_await release;
        }
        // Reached only after the release, so a waiting animation leaves the offset at its old
        // value. With animations to 40 and then 90 waiting, the first finishAnimation() leads to
        // 40 and the second to 90.
        currentOffset = target;
    }
    // Releases the animation that has waited longest. At least one must be waiting, because
    // front() on an empty deque is undefined. The entry is removed before it is completed, so an
    // animation started in response joins a queue that no longer holds the old one.
    void finishAnimation()
    {
        SharedCompletion<void> oldest = running.front();
        running.pop_front();
        oldest.complete();
    }

    struct Animation {
        double target;
        std::chrono::milliseconds duration;
    };
    bool attached = true;
    bool instant = true;
    double currentOffset = 0;
    double currentMaximum = 0;
    std::vector<double> jumps;
    std::vector<Animation> animations;
    std::deque<SharedCompletion<void>> running;
};

} // namespace kelmora::test
