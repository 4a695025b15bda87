/*
 * Stacks widgets vertically without a QLayout, so the class answers size queries and layout
 * requests itself. One walk over the items, arrange, serves both measuring and placing, which
 * keeps the reported height and the real positions in agreement.
 */
#include "app/screens/conversation/conversation_history/history_column.h"

#include "app/components/foundation/constrained_box.h"

#include <QEvent>
#include <QResizeEvent>

namespace kelmora {

HistoryColumn::HistoryColumn(QMargins padding, QWidget* parent)
    : QWidget(parent)
    , padding_(padding)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void HistoryColumn::setItems(const QList<Item>& items)
{
    items_ = items;
    for (const Item& item : items_) {
        // Changing the parent hides a widget, hence the show that follows.
        if (item.widget->parentWidget() != this)
            item.widget->setParent(this);
        if (item.widget->isHidden())
            item.widget->show();
    }
    updateGeometry();
    arrange(width(), true);
}

// Returns the full height and moves widgets only when place is true. With top padding 10, gaps 0
// and 16 and heights 40 and 60, the items start at 10 and 66 and end at 126, to which the bottom
// padding is added.
int HistoryColumn::arrange(int width, bool place) const
{
    const int inner = std::max(0, width - padding_.left() - padding_.right());
    int y = padding_.top();
    for (const Item& item : items_) {
        y += item.gapAbove;
        const int height = ui::heightAtWidth(item.widget, inner);
        if (place) {
            const QRect target(padding_.left(), y, inner, height);
            if (item.widget->geometry() != target)
                item.widget->setGeometry(target);
        }
        y += height;
    }
    return y + padding_.bottom();
}

int HistoryColumn::heightForWidth(int width) const
{
    return arrange(width, false);
}

QSize HistoryColumn::sizeHint() const
{
    return {padding_.left() + padding_.right(), arrange(width(), false)};
}

void HistoryColumn::resizeEvent(QResizeEvent* event)
{
    arrange(width(), true);
    // A change of width alone places the items again but does not call back.
    if (event->oldSize().height() != event->size().height() && heightChanged_)
        heightChanged_();
}

bool HistoryColumn::event(QEvent* event)
{
    // Posted when a child's size needs change; the parent is told first, then the items are placed
    // at the current width.
    if (event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        arrange(width(), true);
        return true;
    }
    return QWidget::event(event);
}

} // namespace kelmora
