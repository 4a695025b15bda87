#pragma once

#include "base/detached_task.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

namespace kelmora::ui {

// The UI's frames. A frame is one queued turn that (1) runs each pending refresh once,
// (2) settles pending layouts, (3) runs the after-frame callbacks registered before it, in
// registration order, skipping those whose context object died. Work registered while a frame
// runs waits for the next one. Failures go to the error sink; the frame goes on.
class FrameScheduler : public QObject {
    Q_OBJECT

public:
    explicit FrameScheduler(QObject* parent = nullptr);

    // Asks for `refresh` to run in the next frame; repeated asks for one target coalesce
    // (the latest refresh function wins).
    void markNeedsRefresh(QObject* target, std::function<void()> refresh);
    // Runs `callback` after the next frame while `context` lives.
    void afterFrame(QObject* context, std::function<void()> callback);
    void requestFrame();
    // Completes after the end of the next frame.
    QCoro::Task<void> nextFrame();

    bool hasPendingFrame() const noexcept { return frameQueued_; }
    // Runs a frame now if one is pending (tests and captures).
    void runFrame();

    // The scheduler of the environment nearest to the widget.
    static FrameScheduler* of(const QWidget* context);

private:
    struct PendingRefresh {
        QPointer<QObject> target;
        std::function<void()> refresh;
    };
    struct PendingCallback {
        QPointer<QObject> context;
        std::function<void()> callback;
    };

    std::vector<PendingRefresh> refreshes_;
    std::vector<PendingCallback> callbacks_;
    bool frameQueued_ = false;
};

// A callback that never lets an exception into Qt's loop: it goes to the error sink.
template<class Callback>
auto guarded(QString context, Callback callback)
{
    return guardQtCallback(std::move(context), std::move(callback));
}

} // namespace kelmora::ui
