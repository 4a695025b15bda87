/*
 * Keeps the side margins of a host's layout in step with the width of the window around it. A
 * follower object, owned by the host, filters the events of both the host and its window and
 * recomputes the margins from the window's current width. When the host moves to another window,
 * the filter moves along with it.
 */
#include "app/components/check_panels/step_gutter.h"

#include <QEvent>
#include <QLayout>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace kelmora {
namespace {

void placeGutter(QWidget* host)
{
    // Without a layout nothing happens until the next watched event, so the host should have its
    // layout before it is followed.
    QLayout* layout = host->layout();
    if (!layout)
        return;
    const int side = int(std::round(onboardingStepGutter(host->window()->width())));
    QMargins margins = layout->contentsMargins();
    if (margins.left() == side && margins.right() == side)
        return;
    margins.setLeft(side);
    margins.setRight(side);
    layout->setContentsMargins(margins);
}

// Watches the host (shown, resized, moved to another window) and the window it stands in, whose
// width the gutter follows even while the host's own width stays put.
class StepGutterFollower final : public QObject {
public:
    explicit StepGutterFollower(QWidget* host)
        : QObject(host)
        , host_(host)
    {
        host->installEventFilter(this);
        follow();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (watched == host_ && (type == QEvent::Show || type == QEvent::Resize || type == QEvent::ParentChange))
            follow();
        else if (watched == window_ && type == QEvent::Resize)
            placeGutter(host_);
        // The follower only looks on; false lets the event reach the widget as usual.
        return false;
    }

private:
    void follow()
    {
        QWidget* window = host_->window();
        if (window != window_) {
            // window_ turns null if the old window was destroyed. If the host was its own window,
            // its filter must stay, since that is how the next show, resize or move is noticed.
            if (window_ && window_ != host_)
                window_->removeEventFilter(this);
            window_ = window;
            if (window_ != host_)
                window_->installEventFilter(this);
        }
        placeGutter(host_);
    }

    QWidget* host_;
    QPointer<QWidget> window_;
};

} // namespace

double onboardingStepGutter(double windowWidth)
{
    // The limits take over below 500 and above 1400: a window of 400 would give 16 and gets 20,
    // one of 1000 gets 40.
    return std::clamp(windowWidth * 0.04, 20.0, 56.0);
}

void followOnboardingStepGutter(QWidget* host)
{
    // The host deletes the follower as its child. Every call adds another one, so one call per
    // host is enough.
    new StepGutterFollower(host);
}

} // namespace kelmora
