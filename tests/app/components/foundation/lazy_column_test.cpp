#include "app/components/foundation/lazy_column.h"
#include "base/clock.h"
#include "base/detached_task.h"
#include "tests/support/pending_events.h"

#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <stdexcept>

namespace kelmora::test {
namespace {

using ui::LazyColumn;

class Row : public QWidget {
public:
    QSize sizeHint() const override { return {10, 80}; }
};

// Time moves only as the builder spends it, so batches end where the test says, however busy
// the machine is.
class BuildTimeClock final : public Clock {
public:
    QDateTime now() const override { return {}; }
    std::chrono::milliseconds monotonicNow() const override { return spent; }
    QCoro::Task<void> delay(std::chrono::milliseconds) override { co_return; }

    std::chrono::milliseconds spent{0};
};

// A 300 high list of 100 items, each estimated 50 high and built 80 high, 10 apart.
class LazyColumnTest : public ::testing::Test {
protected:
    LazyColumnTest()
    {
        area.setFrameShape(QFrame::NoFrame);
        area.setWidgetResizable(true);
        area.resize(400, 300);
        column->setClock(clock);
        column->setBuilder([this](qsizetype index) {
            if (failAt == index && failures > 0) {
                --failures;
                throw std::runtime_error("row could not be made");
            }
            clock.spent += buildCost;
            ++builds;
            auto* row = new Row;
            row->setObjectName(QString::number(index));
            return LazyColumn::Item{.widget = row, .gapAbove = 10, .estimatedHeight = 50};
        });
        area.setWidget(column);
        QList<LazyColumn::Item> items;
        for (int i = 0; i < 100; ++i)
            items.append({.gapAbove = 10, .estimatedHeight = 50});
        column->setItems(items);
        area.show();
        runPendingEvents();
    }

    QScrollBar* position() const { return area.verticalScrollBar(); }
    bool built(qsizetype index) const { return column->items()[index].widget != nullptr; }
    qsizetype builtCount() const
    {
        return std::count_if(column->items().begin(), column->items().end(),
                             [](const LazyColumn::Item& item) { return item.widget; });
    }
    int inView(qsizetype index) const { return column->items()[index].widget->mapTo(area.viewport(), QPoint()).y(); }

    void scrollToEnd()
    {
        // Rows built near the end change the end: move there until it stays.
        for (int pass = 0; pass < 8; ++pass) {
            position()->setValue(position()->maximum());
            runPendingEvents();
        }
    }

    BuildTimeClock clock;
    QScrollArea area;
    LazyColumn* column = new LazyColumn(QMargins(13, 13, 13, 13));
    // The builder fails this many times on this item.
    qsizetype failAt = -1;
    int failures = 0;
    // How long each build takes.
    std::chrono::milliseconds buildCost{0};
    int builds = 0;
};

TEST_F(LazyColumnTest, BuildsOnlyTheItemsNearTheViewAndMoreAsItScrolls)
{
    // Within a viewport's height below the view: items up to 600 down.
    EXPECT_TRUE(built(0));
    EXPECT_TRUE(built(6));
    EXPECT_FALSE(built(20));
    EXPECT_LT(builtCount(), 15);
    EXPECT_EQ(column->items()[1].widget->geometry(), QRect(13, 13 + 10 + 80 + 10, area.viewport()->width() - 26, 80));

    scrollToEnd();
    EXPECT_TRUE(built(99));
    EXPECT_FALSE(built(50)) << "the middle was never near the view";
    EXPECT_EQ(inView(99) + 80 + 13, area.viewport()->height()) << "the end stands at the view's bottom";
}

TEST_F(LazyColumnTest, AViewThatGrowsTallerWithoutScrollingBuildsWhatItNowShows)
{
    ASSERT_FALSE(built(20));
    area.resize(400, 1500);
    runPendingEvents();
    // Item 20 stands at 13 + 20 * 90 + 10 = 1823 at the most: within a viewport's height of the
    // view's new bottom.
    EXPECT_TRUE(built(20));
    for (qsizetype index = 0; index < column->items().size(); ++index) {
        const LazyColumn::Item& item = column->items()[index];
        if (!item.widget)
            break;
        EXPECT_TRUE(item.widget->isVisible()) << index;
    }
}

TEST_F(LazyColumnTest, BuildingAboveTheViewKeepsWhatIsOnScreenStill)
{
    scrollToEnd();
    const int before = inView(99);
    for (int step = 1; step <= 10; ++step) {
        position()->setValue(position()->value() - 200);
        runPendingEvents();
        EXPECT_EQ(inView(99), before + 200 * step) << step;
    }
}

TEST_F(LazyColumnTest, AFailingBuilderInAScrollOrAResizeGoesToTheSinkAndTheColumnBuildsOn)
{
    QStringList reported;
    setDetachedErrorSink([&](std::exception_ptr, const QString& context) { reported.append(context); });
    const auto restore = qScopeGuard([] { setDetachedErrorSink({}); });
    // The first item below those built at the start: two screens down reach it.
    qsizetype failing = 0;
    while (built(failing))
        ++failing;
    failAt = failing;
    failures = 2;

    EXPECT_NO_THROW(position()->setValue(600));
    runPendingEvents();
    EXPECT_EQ(reported, QStringList{QStringLiteral("lazy_column.scroll")});
    EXPECT_FALSE(built(failing));
    EXPECT_TRUE(built(failing - 1));

    // A narrower list places its items again and tries the item once more.
    EXPECT_NO_THROW(area.resize(380, 300));
    runPendingEvents();
    EXPECT_EQ(reported.size(), 2);
    EXPECT_EQ(reported.value(1), QStringLiteral("lazy_column.resize"));
    EXPECT_FALSE(built(failing));

    // The next move builds the item it failed on, and the column goes on building.
    position()->setValue(position()->value() + 1);
    runPendingEvents();
    EXPECT_TRUE(built(failing));
    scrollToEnd();
    EXPECT_TRUE(built(99));
    EXPECT_EQ(reported.size(), 2);
}

// The same list opening at its end, shown only after its items are set.
class EndOpeningColumnTest : public LazyColumnTest {
protected:
    EndOpeningColumnTest()
    {
        area.hide();
        column->setItems({});
        column->openAtEnd();
        QList<LazyColumn::Item> items;
        for (int i = 0; i < 100; ++i)
            items.append({.gapAbove = 10, .estimatedHeight = 50});
        builds = 0;
        column->setItems(items);
    }
};

TEST_F(EndOpeningColumnTest, OpensAtItsEndBuildingOnlyWhatIsNearIt)
{
    EXPECT_EQ(builds, 0) << "nothing is built before the list is shown";
    area.show();
    runPendingEvents();
    EXPECT_EQ(position()->value(), position()->maximum());
    EXPECT_TRUE(built(99));
    EXPECT_EQ(inView(99) + 80 + 13, area.viewport()->height()) << "the end stands at the view's bottom";
    EXPECT_FALSE(built(0));
    EXPECT_LT(builtCount(), 15);
    // The scroll bar stands for the whole list: built items and the estimates of the others.
    EXPECT_EQ(column->height(), 13 + builtCount() * 90 + (100 - builtCount()) * 60 + 13);
}

TEST_F(EndOpeningColumnTest, ItemsChangedAtTheEndLeaveTheBuiltOnesAlone)
{
    area.show();
    runPendingEvents();
    QWidget* last = column->items()[99].widget;
    const QRect before = last->geometry();
    builds = 0;
    column->replaceItems(100, 0, {{.gapAbove = 10, .estimatedHeight = 50}, {.gapAbove = 10, .estimatedHeight = 50}});
    position()->setValue(position()->maximum());
    runPendingEvents();
    EXPECT_EQ(column->items()[99].widget, last);
    EXPECT_EQ(last->geometry(), before);
    EXPECT_TRUE(built(101));
    EXPECT_EQ(builds, 2) << "only the new items were built";

    column->replaceItems(100, 2, {});
    runPendingEvents();
    EXPECT_EQ(column->items().size(), 100);
    EXPECT_EQ(column->builtIndices().back(), 99);
    EXPECT_EQ(column->items()[99].widget, last);
}

TEST_F(EndOpeningColumnTest, AJumpBuildsInBatchesWithinTheBudgetOnScreenFirst)
{
    area.show();
    runPendingEvents();
    buildCost = std::chrono::milliseconds(3);
    builds = 0;
    const int mostPerBatch = int(LazyColumn::buildBudget / buildCost) + 1;
    position()->setValue(0);
    EXPECT_TRUE(built(0)) << "the top of the view at once";
    EXPECT_LE(builds, mostPerBatch);

    // Each later event builds a batch; the items on screen (down to 300) come before those below.
    int events = 0;
    while (!built(6) && events < 20) {
        const int before = builds;
        QCoreApplication::sendPostedEvents();
        EXPECT_LE(builds - before, mostPerBatch);
        if (built(4)) {
            EXPECT_TRUE(built(3));
        }
        ++events;
    }
    EXPECT_TRUE(built(6));
    EXPECT_GT(events, 1);
}

} // namespace
} // namespace kelmora::test
