#pragma once

#include "app/screens/conversation/history/history_scroll_position.h"

#include <QPointer>

class QScrollArea;

namespace kelmora {

namespace ui {
class EasedScroll;
}

// The history's scroll position over its list's scroll bar, in whole pixels. It is attached
// once the list is shown and its content has been laid out; a jump ends a running animation.
class HistoryScrollBarPosition final : public HistoryScrollPosition {
    Q_OBJECT

public:
    // Owned by the list.
    explicit HistoryScrollBarPosition(QScrollArea* list);

    bool isAttached() const override;
    double offset() const override;
    double maximum() const override;
    void jumpTo(double offset) override;
    QCoro::Task<void> animateTo(double offset, std::chrono::milliseconds duration) override;

    const ui::EasedScroll& easing() const noexcept { return *easing_; }

private:
    QPointer<QScrollArea> list_;
    ui::EasedScroll* easing_;
};

} // namespace kelmora
