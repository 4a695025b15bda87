/*
 * Moves a scroll bar to a target with one animation, made at the first start and reused, and gives
 * the caller a completion for each run. The bar, its destroyed connection and the completion
 * belong to the current run. A run's end always passes through endRun(), which clears all three
 * and releases the waiter once.
 */
#include "app/components/foundation/eased_scroll.h"

#include "app/components/foundation/frame_scheduler.h"

#include <QScrollBar>
#include <QVariantAnimation>

#include <algorithm>

namespace kelmora::ui {

EasedScroll::EasedScroll(QObject* parent)
    : QObject(parent)
{
}

EasedScroll::~EasedScroll()
{
    // The animation is a child and outlives this body, so its handlers are cut off first and the
    // run is then ended by hand.
    if (animation_)
        animation_->disconnect(this);
    endRun();
}

SharedCompletion<void> EasedScroll::start(QScrollBar* bar, int offset, std::chrono::milliseconds duration)
{
    stop();
    if (!animation_) {
        animation_ = new QVariantAnimation(this);
        animation_->setEasingCurve(QEasingCurve::OutCubic);
        connect(animation_, &QVariantAnimation::valueChanged, this,
                guarded(QStringLiteral("eased_scroll.value"), [this](const QVariant& value) {
                    if (bar_)
                        bar_->setValue(value.toInt());
                }));
        // Listens to the state because finished() is not emitted when stop() ends an animation
        // early.
        connect(animation_, &QAbstractAnimation::stateChanged, this,
                guarded(QStringLiteral("eased_scroll.state"), [this](QAbstractAnimation::State state) {
                    if (state == QAbstractAnimation::Stopped)
                        endRun();
                }));
    }
    SharedCompletion<void> run;
    // Checked after stop(), so a null bar still ends the run before it.
    if (!bar) {
        run.complete();
        return run;
    }
    bar_ = bar;
    barGone_
        = connect(bar, &QObject::destroyed, this, guarded(QStringLiteral("eased_scroll.bar_gone"), [this] { stop(); }));
    // Set before the animation starts, since a run of zero duration can end inside start(); the
    // local copy is still there to return.
    run_ = run;
    animation_->setDuration(int(std::max<std::chrono::milliseconds::rep>(0, duration.count())));
    animation_->setStartValue(bar->value());
    animation_->setEndValue(std::clamp(offset, bar->minimum(), bar->maximum()));
    animation_->start();
    return run;
}

void EasedScroll::stop()
{
    if (animation_)
        animation_->stop();
    endRun();
}

void EasedScroll::endRun()
{
    // Without this, the death of an earlier bar would stop a later run on another one.
    disconnect(barGone_);
    bar_.clear();
    // Taken first: the released waiter may start the next run.
    if (std::optional<SharedCompletion<void>> ended = std::exchange(run_, std::nullopt))
        ended->complete();
}

} // namespace kelmora::ui
