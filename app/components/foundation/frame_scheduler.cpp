/*
 * Collects refreshes and after-frame callbacks and runs them together in one queued turn of the
 * event loop. Registering either kind of work requests a frame, and a single flag keeps requests
 * from queueing more than one. runFrame() takes both lists, runs the refreshes, delivers the
 * layout requests and then runs the callbacks.
 */
#include "app/components/foundation/frame_scheduler.h"

#include "app/components/foundation/ui_environment.h"
#include "base/shared_completion.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

namespace kelmora::ui {

FrameScheduler::FrameScheduler(QObject* parent)
    : QObject(parent)
{
}

void FrameScheduler::markNeedsRefresh(QObject* target, std::function<void()> refresh)
{
    for (PendingRefresh& pending : refreshes_) {
        if (pending.target == target) {
            // The target keeps its first place in the order; only its function is replaced.
            pending.refresh = std::move(refresh);
            requestFrame();
            return;
        }
    }
    refreshes_.push_back({target, std::move(refresh)});
    requestFrame();
}

void FrameScheduler::afterFrame(QObject* context, std::function<void()> callback)
{
    callbacks_.push_back({context, std::move(callback)});
    requestFrame();
}

void FrameScheduler::requestFrame()
{
    if (frameQueued_)
        return;
    frameQueued_ = true;
    QMetaObject::invokeMethod(
        this, [this] { runFrame(); }, Qt::QueuedConnection);
}

QCoro::Task<void> FrameScheduler::nextFrame()
{
    SharedCompletion<void> frameEnded;
    afterFrame(this, [frameEnded]() mutable { frameEnded.complete(); });
    co_await frameEnded;
}

void FrameScheduler::runFrame()
{
    // A direct call leaves the queued one in the event loop. That one returns here, or serves a
    // newer request if one was made meanwhile.
    if (!frameQueued_)
        return;
    // The flag is cleared and the lists are emptied before any work runs, so work registered
    // meanwhile queues a new frame and cannot disturb the loops below.
    frameQueued_ = false;
    std::vector<PendingRefresh> refreshes;
    refreshes.swap(refreshes_);
    std::vector<PendingCallback> callbacks;
    callbacks.swap(callbacks_);
    for (PendingRefresh& pending : refreshes) {
        // Tested just before each run, as an earlier refresh may have destroyed this target.
        if (pending.target)
            runGuarded(QStringLiteral("frame.refresh"), pending.refresh);
    }
    // Must come between the two loops, so that the callbacks see the geometry the refreshes led
    // to.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    for (PendingCallback& pending : callbacks) {
        if (pending.context)
            runGuarded(QStringLiteral("frame.after_frame"), pending.callback);
    }
}

FrameScheduler* FrameScheduler::of(const QWidget* context)
{
    UiEnvironment* environment = UiEnvironment::of(context);
    return environment ? &environment->frames() : nullptr;
}

} // namespace kelmora::ui
