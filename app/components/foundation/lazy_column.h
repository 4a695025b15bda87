#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace kelmora::ui {

// The content of a scroll area: items one under the other, each with its gap above, stretched
// to the width inside the padding. Items are built only when they come near the area's
// viewport (within a viewport's height); until then an item stands as an estimated height,
// and when an item above the view is built the view is moved by the difference, so what is on
// screen stays where it is. A built item stays built. A builder that throws leaves its item
// unbuilt; when that happens inside a scroll or a resize the error goes to the error sink.
class LazyColumn : public QWidget {
    Q_OBJECT

public:
    struct Item {
        // Null until built.
        QWidget* widget = nullptr;
        int gapAbove = 0;
        int estimatedHeight = 0;
        int gapBelow = 0;
    };
    // Makes and fills the widget of the item at the index.
    using Builder = std::function<QWidget*(qsizetype index)>;

    LazyColumn(QMargins padding, QWidget* parent = nullptr);

    void setBuilder(Builder build) { build_ = std::move(build); }
    // Takes the built widgets over, places them in this order and builds those near the view.
    void setItems(const QList<Item>& items);
    const QList<Item>& items() const noexcept { return items_; }
    // Called when the height of the items (padding included) changed.
    void setHeightChanged(std::function<void()> changed) { heightChanged_ = std::move(changed); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int arrange(int width, bool place) const;
    void place();
    // Builds the items near the view; returns how far the content above the view grew.
    int buildNearView();
    // The part of the column the viewport shows, widened by a viewport's height each way.
    std::optional<std::pair<int, int>> buildWindow() const;

    QMargins padding_;
    QList<Item> items_{};
    Builder build_{};
    std::function<void()> heightChanged_{};
    std::optional<int> contentHeight_{};
    bool placing_ = false;
    bool placeAgain_ = false;
    static constexpr int maximumPasses = 8;
};

} // namespace kelmora::ui
