#include "app/screens/conversation/history/history_scroll_bar_position.h"

#include "app/components/foundation/eased_scroll.h"

#include <QScrollArea>
#include <QScrollBar>

#include <cmath>

namespace kelmora {

HistoryScrollBarPosition::HistoryScrollBarPosition(QScrollArea* list)
    : HistoryScrollPosition(list)
    , list_(list)
    , easing_(new ui::EasedScroll(this))
{
}

bool HistoryScrollBarPosition::isAttached() const
{
    // Before its first layout the list's range says nothing about its content.
    return list_ && list_->isVisible() && list_->widget() && list_->widget()->testAttribute(Qt::WA_Resized);
}

double HistoryScrollBarPosition::offset() const
{
    return list_ ? list_->verticalScrollBar()->value() : 0;
}

double HistoryScrollBarPosition::maximum() const
{
    return list_ ? list_->verticalScrollBar()->maximum() : 0;
}

void HistoryScrollBarPosition::jumpTo(double offset)
{
    easing_->stop();
    if (list_)
        list_->verticalScrollBar()->setValue(int(std::lround(offset)));
}

QCoro::Task<void> HistoryScrollBarPosition::animateTo(double offset, std::chrono::milliseconds duration)
{
    if (!list_)
        co_return;
    const SharedCompletion<void> run = easing_->start(list_->verticalScrollBar(), int(std::lround(offset)), duration);
    // Nothing of this object is touched after the wait: it may be gone by then.
    co_await run;
}

} // namespace kelmora
