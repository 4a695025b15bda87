/*
 * Drives a value between 0 and 1 with a Qt animation and passes each change to a callback. Whether
 * it runs follows from two things, the view's visibility and a frozen value, which startOrStop
 * checks after every change to either. Looping forwards is left to the animation, while
 * back-and-forth motion restarts it after each leg.
 */
#include "app/components/microphone/looping_motion.h"

#include "base/detached_task.h"

#include <QEvent>
#include <QVariantAnimation>

namespace kelmora {

LoopingMotion::LoopingMotion(QWidget* view, std::chrono::milliseconds cycle, LoopDirection direction,
                             std::function<void(double)> onValue)
    : QObject(view)
    , view_(view)
    , animation_(new QVariantAnimation(this))
    , direction_(direction)
    , onValue_(std::move(onValue))
{
    animation_->setStartValue(0.0);
    animation_->setEndValue(1.0);
    animation_->setDuration(int(cycle.count()));
    // An endless loop never finishes, so the back-and-forth case runs single legs and relies on
    // the finished signal.
    animation_->setLoopCount(direction == LoopDirection::forwards ? -1 : 1);
    connect(
        animation_, &QVariantAnimation::valueChanged, this,
        guardQtCallback(QStringLiteral("indicator.tick"), [this](const QVariant& value) { take(value.toDouble()); }));
    // Forwards and back: each leg turns the direction round and runs again.
    connect(animation_, &QVariantAnimation::finished, this, guardQtCallback(QStringLiteral("indicator.turn"), [this] {
                // A leg can end after the motion was frozen or the view hidden; it must not start
                // another one then.
                if (direction_ != LoopDirection::forwardsAndBack || frozen_ || !view_ || !view_->isVisible())
                    return;
                animation_->setDirection(animation_->direction() == QAbstractAnimation::Forward
                                             ? QAbstractAnimation::Backward
                                             : QAbstractAnimation::Forward);
                animation_->start();
            }));
    view->installEventFilter(this);
    startOrStop();
}

bool LoopingMotion::isRunning() const
{
    return animation_->state() == QAbstractAnimation::Running;
}

void LoopingMotion::freezeAt(std::optional<double> value)
{
    frozen_ = value;
    // The frozen value is delivered even while the view is hidden. An empty value lifts the freeze
    // and leaves the last value until the next tick.
    if (value)
        take(*value);
    startOrStop();
}

bool LoopingMotion::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == view_ && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        startOrStop();
    // Returning false lets the view handle its own events as usual.
    return false;
}

void LoopingMotion::startOrStop()
{
    const bool shouldRun = !frozen_ && view_ && view_->isVisible();
    // Starting after a stop begins a new leg in the current direction instead of resuming midway.
    if (shouldRun && !isRunning())
        animation_->start();
    else if (!shouldRun && isRunning())
        animation_->stop();
}

void LoopingMotion::take(double value)
{
    // Stored before the callback, which may read value(). The callback is called unchecked and
    // must not be empty.
    value_ = value;
    onValue_(value);
}

} // namespace kelmora
