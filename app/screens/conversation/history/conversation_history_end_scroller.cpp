/*
 * Moves a scroll position to its maximum in two ways that share one recorded extent. A reveal runs
 * a chain of passes, each booking the next after a further frame, so it catches up with an extent
 * that grows during layout. A metrics change notes at once whether the view stood at the recorded
 * extent and acts on that after the frame. Both do nothing while the scroller is disposed,
 * unmounted or paused.
 */
#include "app/screens/conversation/history/conversation_history_end_scroller.h"

#include "app/components/foundation/frame_scheduler.h"
#include "base/detached_task.h"

namespace kelmora {

ConversationHistoryEndScroller::ConversationHistoryEndScroller(ConversationHistoryEndScrollerSetup setup,
                                                               QObject* parent)
    : QObject(parent)
    , frames_(&setup.frames)
    , isPaused_(std::move(setup.isPaused))
    , isMounted_(std::move(setup.isMounted))
{
}

void ConversationHistoryEndScroller::attach(HistoryScrollPosition* position)
{
    position_ = position;
}

void ConversationHistoryEndScroller::revealAfterLayout(bool immediately)
{
    remainingPasses_ = revealPasses;
    // An empty extent differs from every maximum, so the first pass scrolls even if the end has
    // not moved since the last reveal.
    lastRevealedExtent_.reset();
    immediately_ = immediately;
    schedulePass();
}

void ConversationHistoryEndScroller::schedulePass()
{
    frames_->afterFrame(this, [this] { runDetached(runPass(), QStringLiteral("history_end_scroller.pass")); });
}

bool ConversationHistoryEndScroller::mayMove() const
{
    return !disposed_ && (!isMounted_ || isMounted_()) && !(isPaused_ && isPaused_());
}

HistoryScrollPosition* ConversationHistoryEndScroller::attachedPosition() const
{
    return position_ && position_->isAttached() ? position_.data() : nullptr;
}

QCoro::Task<void> ConversationHistoryEndScroller::runPass()
{
    if (!mayMove())
        co_return;
    const QPointer<ConversationHistoryEndScroller> alive(this);
    if (HistoryScrollPosition* position = attachedPosition()) {
        const double maximum = position->maximum();
        if (maximum != lastRevealedExtent_ || position->offset() < maximum) {
            lastRevealedExtent_ = maximum;
            if (immediately_) {
                position->jumpTo(maximum);
            } else {
                co_await position->animateTo(maximum, animationDuration);
                // The scroller may have been destroyed during the animation, so no member may be
                // touched before this check.
                if (!alive)
                    co_return;
            }
        }
    }
    // The count falls from 6 to 0 over six passes; a pass that finds no attached position uses one
    // up too.
    if (disposed_ || --remainingPasses_ <= 0)
        co_return;
    frames_->requestFrame();
    schedulePass();
}

void ConversationHistoryEndScroller::onHistoryMetricsChanged()
{
    if (!mayMove())
        return;
    HistoryScrollPosition* position = attachedPosition();
    if (!position)
        return;
    // With a recorded extent of 900, an offset of 900 follows growth to 1000, while an offset of
    // 850 stays where it is.
    followEnd_ = lastRevealedExtent_.has_value() && position->offset() >= *lastRevealedExtent_;
    if (metricsPassScheduled_)
        return;
    metricsPassScheduled_ = true;
    frames_->afterFrame(this, [this] { runMetricsPass(); });
}

void ConversationHistoryEndScroller::runMetricsPass()
{
    // Cleared before the early returns, since a skipped pass would otherwise block every later
    // one.
    metricsPassScheduled_ = false;
    if (!mayMove())
        return;
    HistoryScrollPosition* position = attachedPosition();
    if (!position)
        return;
    const double maximum = position->maximum();
    if (followEnd_)
        position->jumpTo(maximum);
    lastRevealedExtent_ = maximum;
}

void ConversationHistoryEndScroller::dispose()
{
    disposed_ = true;
}

} // namespace kelmora
