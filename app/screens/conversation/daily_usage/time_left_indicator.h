#pragma once

#include "app/conversation/client/daily_usage_limit.h"

#include <QWidget>

namespace kelmora {

namespace ui {
class TextView;
}
class GlyphIcon;

// "Left today: 12 min": the remaining daily time while 30 minutes or less remain, with a warm
// clock when it runs low. Empty (and zero-sized) while the view's indicator is hidden. One
// accessibility node reads the whole sentence; the row itself is hidden from it.
class TimeLeftIndicator : public QWidget {
    Q_OBJECT

public:
    explicit TimeLeftIndicator(const DailyUsageView& usage, QWidget* parent = nullptr);

    void apply(const DailyUsageView& usage);
    const DailyUsageView& usage() const noexcept { return usage_; }

    GlyphIcon* clock() const noexcept { return clock_; }
    ui::TextView* label() const noexcept { return label_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

    static constexpr int clockSize = 13;
    static constexpr int clockGap = 5;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void place();
    int leadingWidth() const;

    DailyUsageView usage_;
    GlyphIcon* clock_;
    ui::TextView* label_;
};

} // namespace kelmora
