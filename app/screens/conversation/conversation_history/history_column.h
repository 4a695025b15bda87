#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace kelmora {

// The items of the history, one under the other, each with its gap above, stretched to the
// width inside the list's padding; as high as they need at that width.
class HistoryColumn : public QWidget {
    Q_OBJECT

public:
    struct Item {
        QWidget* widget = nullptr;
        int gapAbove = 0;
    };

    HistoryColumn(QMargins padding, QWidget* parent = nullptr);

    // Takes the widgets over and places them in this order.
    void setItems(const QList<Item>& items);
    const QList<Item>& items() const noexcept { return items_; }
    // Called when the laid-out height changed.
    void setHeightChanged(std::function<void()> changed) { heightChanged_ = std::move(changed); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    int arrange(int width, bool place) const;

    QMargins padding_;
    QList<Item> items_{};
    std::function<void()> heightChanged_{};
};

} // namespace kelmora
