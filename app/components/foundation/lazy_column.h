#pragma once

#include "app/components/foundation/extent_sums.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

namespace kelmora {
class Clock;
}

namespace kelmora::ui {

// The content of a scroll area: items one under the other, each with its gap above, stretched
// to the width inside the padding. Items are built only when they come near the area's
// viewport (within a viewport's height) while it is shown; until then an item stands as an
// estimated height, and when an item above the view is built the view is moved by the
// difference, so what is on screen stays where it is. A built item stays built. Items are built
// in batches, on screen first: a batch builds at least one item and more while its budget lasts,
// the next waits for an event of its own after the frame, so no build holds the UI thread long;
// only the first build of a column opening at its end builds all it shows at once. Placing, finding and
// changing items at the end cost the same at any number of items. A builder that throws leaves
// its item unbuilt; when that happens inside a scroll or a resize the error goes to the error sink.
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
    // Makes and fills the item at the index: its widget and its gap above.
    using Builder = std::function<Item(qsizetype index)>;

    LazyColumn(QMargins padding, QWidget* parent = nullptr);

    void setBuilder(Builder build) { build_ = std::move(build); }
    void setPadding(QMargins padding);
    // The clock that times the batches: the system's unless a test drives its own. It must
    // outlive the column.
    void setClock(const Clock& clock) { clock_ = &clock; }
    // Takes the built widgets over, places them in this order and builds those near the view.
    void setItems(const QList<Item>& items);
    // The same for the items from `first` on: `removed` of them give way to `inserted`. Widgets
    // of removed items that are not inserted again are deleted.
    void replaceItems(qsizetype first, qsizetype removed, const QList<Item>& inserted);
    const QList<Item>& items() const noexcept { return items_; }
    // The indices of the built items, in order.
    const std::vector<qsizetype>& builtIndices() const noexcept { return built_; }
    // Until it is first shown with items, the view stands at the end: the first build is the
    // end's, as a history opens at its newest entry.
    void openAtEnd() { openAtEnd_ = true; }
    // Called when the height of the items (padding included) changed.
    void setHeightChanged(std::function<void()> changed) { heightChanged_ = std::move(changed); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

    // How long one batch of builds may take before the rest waits for the next event.
    static constexpr std::chrono::milliseconds buildBudget{8};

protected:
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int innerWidth(int width) const;
    int contentHeight() const;
    // The extent an item takes now: its gap and its measured or estimated height.
    int extentOf(qsizetype index) const;
    void setExtents(qsizetype first);
    void measureBuilt();
    void placeBuilt();
    void place();
    struct Built {
        // How far the content above the view grew.
        int grownAbove = 0;
        bool onScreen = false;
    };
    // Builds the items near the view.
    Built buildNearView();
    bool buildAt(qsizetype index, int top, int viewTop, int& grownAbove);
    // The part of the column the viewport shows.
    std::optional<std::pair<int, int>> viewRange() const;
    void scheduleMoreBuilding();
    std::chrono::milliseconds batchElapsed() const;

    QMargins padding_;
    QList<Item> items_{};
    // The height of each item: measured at `measuredWidth_` when built, else its estimate.
    std::vector<int> heights_{};
    ExtentSums extents_{};
    std::vector<qsizetype> built_{};
    Builder build_{};
    std::function<void()> heightChanged_{};
    std::optional<int> contentHeight_{};
    int measuredWidth_ = -1;
    bool measureAgain_ = true;
    bool placing_ = false;
    bool placeAgain_ = false;
    bool openAtEnd_ = false;
    bool moreBuildingScheduled_ = false;
    const Clock* clock_;
    // When the current batch started; none while the next batch waits for its event.
    std::optional<std::chrono::milliseconds> batchStart_{};
    bool builtInBatch_ = false;
    static constexpr int maximumPasses = 8;
    static constexpr std::chrono::milliseconds frameLength{16};
};

} // namespace kelmora::ui
