#pragma once

#include "app/conversation/client/daily_usage_limit.h"
#include "app/screens/conversation/daily_usage/limit_notice.h"
#include "app/screens/conversation/daily_usage/time_left_indicator.h"
#include "app/screens/conversation/focus_row/conversation_focus_row.h"

#include <QPointer>
#include <QWidget>

#include <optional>

namespace kelmora {

struct DockStatusRowsProps {
    // Absent in training and during a profile edit.
    std::optional<ConversationFocusRowData> focusRow{};
    DailyUsageView usage{};
};

// The rows that stand above a status or the composer in the dock, in this order: the limit
// notice while the limit is reached, the focus row when there is one, and the remaining time
// (right-aligned) unless it is hidden; 12 px between them.
class DockStatusRows : public QWidget {
    Q_OBJECT

public:
    explicit DockStatusRows(const DockStatusRowsProps& props, QWidget* parent = nullptr);

    void apply(const DockStatusRowsProps& props);

    // Absent while not shown.
    LimitNotice* limitNotice() const { return limitNotice_; }
    ConversationFocusRow* focusRow() const { return focusRow_; }
    TimeLeftIndicator* timeLeft() const { return timeLeft_; }
    int rowCount() const;

    static constexpr int rowGap = 12;

private:
    void relayout();

    QPointer<LimitNotice> limitNotice_;
    QPointer<ConversationFocusRow> focusRow_;
    QPointer<TimeLeftIndicator> timeLeft_;
};

} // namespace kelmora
