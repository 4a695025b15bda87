/*
 * Keeps a scroll area at its end when its viewport changes height. Viewport resizes and scroll
 * range changes both lead to metricsChanged, which compares the new measures with the stored ones
 * and books a jump if the view stood at the old end.
 */
#include "app/screens/conversation/history/history_end_keeper.h"

#include "app/components/foundation/frame_scheduler.h"

#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>

namespace kelmora {

HistoryEndKeeper::HistoryEndKeeper(QScrollArea* area)
    : QObject(area)
    , area_(area)
{
    area->viewport()->installEventFilter(this);
    connect(area->verticalScrollBar(), &QScrollBar::rangeChanged, this,
            ui::guarded(QStringLiteral("history_end_keeper.range"), [this] { metricsChanged(); }));
}

bool HistoryEndKeeper::eventFilter(QObject* watched, QEvent* event)
{
    // The type first: the area's last events arrive while it is destroyed, when it can no longer be
    // read as a QScrollArea.
    if (event->type() == QEvent::Resize && area_ && watched == area_->viewport())
        runGuarded(QStringLiteral("history_end_keeper.resize"), [this] { metricsChanged(); });
    // The event is only observed; the viewport still handles it.
    return false;
}

void HistoryEndKeeper::metricsChanged()
{
    if (!area_)
        return;
    QScrollBar* bar = area_->verticalScrollBar();
    const std::optional<int> previousHeight = viewportHeight_;
    const std::optional<int> previousMaximum = maximum_;
    viewportHeight_ = area_->viewport()->height();
    maximum_ = bar->maximum();
    // The first call just stores the measures, and so does a range change at the same height, as
    // when content grows.
    if (!previousHeight || !previousMaximum || *previousHeight == *viewportHeight_)
        return;
    // With an old maximum of 1000, a value of 1000 goes on and 999 returns.
    if (bar->value() < *previousMaximum - 0.5)
        return;
    // The maximum is read when the jump runs, after the range has had time to settle.
    auto jump = [area = area_] {
        if (area)
            area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    };
    if (ui::FrameScheduler* frames = ui::FrameScheduler::of(area_)) {
        frames->afterFrame(this, jump);
        frames->requestFrame();
    } else {
        QMetaObject::invokeMethod(this, jump, Qt::QueuedConnection);
    }
}

} // namespace kelmora
