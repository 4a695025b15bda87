#pragma once

#include "app/conversation/client/daily_usage_limit.h"

#include <QWidget>

namespace kelmora {

namespace ui {
class DecoratedBox;
class TextView;
} // namespace ui
class GlyphIcon;

// The card at the top of the dock once the daily limit is reached: the learner's own time is
// up (moon), or the service stopped conversations for everybody (info). Lead in bold, then the
// locale's sentence separator and the rest; one live accessibility node reads the whole.
class LimitNotice : public QWidget {
    Q_OBJECT

public:
    explicit LimitNotice(const DailyUsageView& usage, QWidget* parent = nullptr);

    void apply(const DailyUsageView& usage);

    ui::DecoratedBox* badge() const noexcept { return badge_; }
    GlyphIcon* glyph() const noexcept { return glyph_; }
    ui::TextView* text() const noexcept { return text_; }
    // Lead, separator and rest as read to accessibility.
    QString sentence() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

    static constexpr int badgeSide = 34;
    static constexpr int badgeGap = 12;
    static constexpr QMargins padding{16, 12, 16, 12};

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void place();
    int textWidthFor(int width) const;

    DailyUsageView usage_;
    ui::DecoratedBox* card_;
    ui::DecoratedBox* badge_;
    GlyphIcon* glyph_;
    ui::TextView* text_;
};

} // namespace kelmora
