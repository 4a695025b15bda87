#pragma once

#include "app/components/foundation/kelmora_accessible.h"

#include <QAbstractButton>
#include <QColor>

#include <functional>

namespace kelmora {

namespace ui {
class TextView;
}

struct FoldToggleRowProps {
    QColor indicatorColor{};
    QMargins padding{};
    // Radius of the pressable area's rounding.
    double radius = 14;
    bool open = true;
    // Whether accessibility reads the row as expanded or collapsed; not every foldable title says it.
    bool announcesOpen = false;
    std::function<void()> onToggle{};
};

// The title row of a foldable card: the title group at the start (it shrinks first), the fold
// indicator "⌃" (open) or "⌄" (folded) at the end, at least 8 apart; a press toggles. A screen
// reader names it by its title.
class FoldToggleRow : public QAbstractButton, public ui::AccessibleTextSource {
    Q_OBJECT

public:
    // The row takes the title group over.
    FoldToggleRow(QWidget* titleGroup, const FoldToggleRowProps& props, QWidget* parent = nullptr);
    void apply(const FoldToggleRowProps& props);
    ui::TextView* indicator() const noexcept { return indicator_; }
    QWidget* titleGroup() const noexcept { return title_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    QString accessibleText() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    int titleWidth(int width) const;
    void place();

    QWidget* title_;
    ui::TextView* indicator_;
    FoldToggleRowProps props_{};
};

} // namespace kelmora
