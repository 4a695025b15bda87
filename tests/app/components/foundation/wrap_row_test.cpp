/*
 * Checks how WrapRow sizes and places its items: each gets its hint adjusted to its own minimum
 * and maximum, and a new run starts when the next item no longer fits. Expected positions are
 * worked out from the item size, 20 between items and 4 between runs.
 */
#include "app/components/foundation/wrap_row.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace kelmora::ui {
namespace {

// A widget whose hint says 100 x 20 and whose own limits may say otherwise.
class HintedWidget : public QWidget {
public:
    using QWidget::QWidget;
    QSize sizeHint() const override { return {100, 20}; }
};

TEST(WrapRow, ItemsTakeTheSizeALayoutWouldGiveThem)
{
    struct Case {
        const char* name;
        QSize minimum;
        QSize maximum;
        QSize placed;
    };
    const Case cases[] = {
        {"the hint", {0, 0}, {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX}, {100, 20}},
        {"a taller minimum", {0, 44}, {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX}, {100, 44}},
        {"a wider minimum", {130, 0}, {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX}, {130, 20}},
        {"a smaller maximum", {0, 0}, {80, 16}, {80, 16}},
    };
    for (const Case& c : cases) {
        WrapRow row({.between = 20, .betweenRuns = 4}, Qt::AlignLeft);
        QWidget* items[2];
        for (QWidget*& item : items) {
            item = new HintedWidget;
            item->setMinimumSize(c.minimum);
            item->setMaximumSize(c.maximum);
            row.add(item);
        }
        // Two items never fit 150 wide: one run each, the second under the first.
        EXPECT_EQ(row.heightForWidth(150), 2 * c.placed.height() + 4) << c.name;
        // The hint describes a single run whatever the current width: for plain items 2 * 100 + 20
        // = 220 wide and 20 high.
        EXPECT_EQ(row.sizeHint(), QSize(2 * c.placed.width() + 20, c.placed.height())) << c.name;
        row.resize(150, row.heightForWidth(150));
        // Qt holds back resize events for a hidden widget until it is shown, so the geometries are
        // read only after this.
        row.show();
        EXPECT_EQ(items[0]->geometry(), QRect(QPoint(0, 0), c.placed)) << c.name;
        EXPECT_EQ(items[1]->geometry(), QRect(QPoint(0, c.placed.height() + 4), c.placed)) << c.name;
    }
}

TEST(WrapRow, VerticallyCentredRunsStandInTheMiddleOfATallerRow)
{
    struct Case {
        const char* name;
        Qt::Alignment alignment;
        int width;
        // Centring halves the height left over: (100 - 20) / 2 = 40 for one run and (100 - 44) / 2
        // = 28 for two.
        int firstTop;
    };
    // One run is 20 high, two are 44 (4 between them); the row is 100 high.
    const Case cases[] = {
        {"top, one run", Qt::AlignLeft, 300, 0},
        {"centred, one run", Qt::AlignLeft | Qt::AlignVCenter, 300, 40},
        {"centred, two runs", Qt::AlignLeft | Qt::AlignVCenter, 150, 28},
    };
    for (const Case& c : cases) {
        WrapRow row({.between = 20, .betweenRuns = 4}, c.alignment);
        auto* first = new HintedWidget;
        auto* second = new HintedWidget;
        row.add(first);
        row.add(second);
        row.resize(c.width, 100);
        row.show();
        EXPECT_EQ(first->geometry().top(), c.firstTop) << c.name;
        // Both items need 100 + 20 + 100 = 220. Below that the second starts a new run, 20 + 4 =
        // 24 lower, so at 28 + 24 = 52 in the last case.
        EXPECT_EQ(second->geometry().top(), c.width >= 220 ? c.firstTop : c.firstTop + 24) << c.name;
        // The height asked for is that of the runs alone; the spare height of the 100 high row
        // must not leak into it.
        EXPECT_EQ(row.heightForWidth(c.width), c.width >= 220 ? 20 : 44) << c.name;
    }
}

} // namespace
} // namespace kelmora::ui
