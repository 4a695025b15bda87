#pragma once

#include <QPointer>
#include <QWidget>

namespace kelmora::ui {

// Buttons side by side, wrapping onto further runs when the width runs out; runs are aligned
// left, right or centred and their items centred vertically. With AlignVCenter the runs stand in
// the middle of a row taller than they need. An item wider than the row (a long
// text) takes the row's width and wraps.
class WrapRow : public QWidget {
    Q_OBJECT

public:
    struct Spacing {
        int between = 0;
        int betweenRuns = 0;
    };

    explicit WrapRow(Spacing spacing, Qt::Alignment alignment, QWidget* parent = nullptr);

    // The row takes the widget over; hidden and deleted widgets take no room.
    void add(QWidget* widget);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    // Places (when asked) the items for the width; returns the height they take.
    int arrange(int width, bool place) const;

    Spacing spacing_;
    Qt::Alignment alignment_;
    QList<QPointer<QWidget>> items_{};
};

} // namespace kelmora::ui
