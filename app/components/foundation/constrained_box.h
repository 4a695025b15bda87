#pragma once

#include <QMargins>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace kelmora::ui {

// How wide the child of a ConstrainedBox is, from the width left inside the inset.
struct ChildWidthRule {
    // Take the whole width (else the child's natural width, capped below).
    bool fill = false;
    // A share of the width: the exact width when filling, the cap otherwise.
    double fraction = 1;
    std::optional<double> maximum{};
    bool operator==(const ChildWidthRule&) const = default;

    // Never negative; `natural` counts only when not filling. Below `narrowBelow` the share is the
    // whole width.
    int widthFor(int available, int natural) const;
    static constexpr int narrowBelow = 360;
};

// One child placed inside an inset, at the width its rule gives, aligned left or right; as
// high as the child needs at that width (height-for-width all the way down).
class ConstrainedBox : public QWidget {
    Q_OBJECT

public:
    explicit ConstrainedBox(QWidget* parent = nullptr);

    void setChild(QWidget* child);
    void setRule(const ChildWidthRule& rule);
    void setInset(const QMargins& inset);
    void setAlignment(Qt::Alignment alignment);
    QWidget* child() const { return child_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    int childWidth(int width) const;
    void place();

    QPointer<QWidget> child_;
    ChildWidthRule rule_{};
    QMargins inset_{};
    Qt::Alignment alignment_ = Qt::AlignLeft;
};

// The height the widget needs at the width (its size hint when it does not trade one for the other).
int heightAtWidth(const QWidget* widget, int width);

} // namespace kelmora::ui
