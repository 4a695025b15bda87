/*
 * Keeps up to three optional rows in step with the props: a row is created when its condition
 * begins to hold, updated in place while it lasts and deleted when it ends. Each pointer doubles
 * as the record of whether its row is present. The column is refilled only when that set of rows
 * changes.
 */
#include "app/screens/conversation/composer/dock_status_rows.h"

#include "app/screens/conversation/daily_usage/limit_notice.h"
#include "app/screens/conversation/daily_usage/time_left_indicator.h"
#include "app/screens/conversation/focus_row/conversation_focus_row.h"

#include <QBoxLayout>

namespace kelmora {

DockStatusRows::DockStatusRows(const DockStatusRowsProps& props, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(rowGap);
    apply(props);
    // With no rows to show, apply finds no change and skips relayout, so this call is what hides
    // the empty widget.
    relayout();
}

void DockStatusRows::apply(const DockStatusRowsProps& props)
{
    // Worked out before the blocks below, because they create and delete the very rows it tests.
    const bool changed = (bool(limitNotice_) != props.usage.blocks()) || (bool(focusRow_) != props.focusRow.has_value())
        || (bool(timeLeft_) != (props.usage.indicator() != DailyIndicator::hidden));
    if (props.usage.blocks()) {
        if (limitNotice_)
            limitNotice_->apply(props.usage);
        else
            limitNotice_ = new LimitNotice(props.usage, this);
    } else {
        // QPointer becomes null when its widget is destroyed, so the presence tests stay right;
        // deleting a null one does nothing.
        delete limitNotice_;
    }
    if (props.focusRow) {
        if (focusRow_)
            focusRow_->apply(*props.focusRow);
        else
            focusRow_ = new ConversationFocusRow(*props.focusRow, this);
    } else {
        delete focusRow_;
    }
    if (props.usage.indicator() != DailyIndicator::hidden) {
        if (timeLeft_)
            timeLeft_->apply(props.usage);
        else
            timeLeft_ = new TimeLeftIndicator(props.usage, this);
    } else {
        delete timeLeft_;
    }
    if (changed)
        relayout();
}

int DockStatusRows::rowCount() const
{
    return int(bool(limitNotice_)) + int(bool(focusRow_)) + int(bool(timeLeft_));
}

void DockStatusRows::relayout()
{
    auto* column = static_cast<QVBoxLayout*>(layout());
    // Deleting a layout item leaves its widget alive as a child of this, ready to be added again
    // in the fixed order.
    while (QLayoutItem* item = column->takeAt(0))
        delete item;
    if (limitNotice_)
        column->addWidget(limitNotice_);
    if (focusRow_)
        column->addWidget(focusRow_);
    if (timeLeft_)
        column->addWidget(timeLeft_, 0, Qt::AlignRight);
    setVisible(rowCount() > 0);
}

} // namespace kelmora
