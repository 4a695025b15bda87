/*
 * Pins down when the entry product area counts as wide, where its header sits and how far its
 * frame is lowered. The first test gives the width rule plain numbers; the other two build an area
 * in a stage window, give it a child and a fixed size, show it, and then measure widgets and
 * pixels. Each pass deletes its area before the next one is built, so the cases don't overlap in
 * the window they share.
 */
#include "app/components/foundation/design_tokens.h"
#include "app/components/foundation/ui_environment.h"
#include "app/components/foundation/visual_element.h"
#include "app/components/wizard_frame/top_header.h"
#include "app/components/work_area/product_work_area.h"
#include "app/screens/setup/entry_product_area/entry_product_area.h"
#include "tests/support/component_stage.h"
#include "tests/support/ui_lookup.h"

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

TEST(EntryAreaWidth, WideFromTheThresholdOrTheFlag)
{
    struct Case {
        std::optional<double> threshold;
        bool wide;
        double surface;
        bool expected;
    };
    // The threshold is inclusive: 900 is wide and 899.9 is not. The flag wins at any width, even
    // 300, and with neither flag nor threshold a surface of 2000 stays narrow.
    const Case cases[] = {
        {900, false, 900, true},         {900, false, 899.9, false},
        {900, true, 300, true},          {std::nullopt, false, 2000, false},
        {std::nullopt, true, 300, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(entryAreaIsWide({.wideThreshold = c.threshold, .wide = c.wide}, c.surface), c.expected) << c.surface;
}

TEST(EntryArea, WideAreaHoldsTheHeaderTo1180AtTheTopCentre)
{
    ComponentStage stage(QSize(1600, 1004));
    struct Case {
        bool wide;
        int headerWidth;
        int headerLeft;
    };
    // Narrow: the work area caps the content (and so the header) at 1180.
    const Case cases[] = {{true, 1180, 130}, {false, 1180, 0}};
    for (const Case& c : cases) {
        auto* area = new EntryProductArea({.wide = c.wide, .onBack = [] {}}, stage.window());
        auto* content = new QWidget;
        area->setChild(content);
        area->setGeometry(0, 0, 1440, 1004);
        area->show();
        stage.show();
        EXPECT_EQ(area->isWide(), c.wide);
        EXPECT_EQ(area->header()->width(), c.headerWidth) << c.wide;
        // Centring 1180 in 1440 leaves (1440 - 1180) / 2 = 130 on the left; the narrow area starts
        // at 0.
        EXPECT_EQ(area->header()->x(), c.headerLeft) << c.wide;
        EXPECT_EQ(content->y(), area->header()->height());
        EXPECT_EQ(content->width(), c.wide ? 1440 : 1180);
        EXPECT_NE(ui::find(area, QStringLiteral("back-button")), nullptr);
        delete area;
    }
}

TEST(EntryArea, PaperAboveLowersTheFrameOntoAPaperPage)
{
    ComponentStage stage;
    const QColor paper = DesignTokens::color(Palette::paper);
    for (const int paperAbove : {0, 20}) {
        auto* area = new EntryProductArea({.showHeaderPills = true, .paperAbove = paperAbove}, stage.window());
        area->setChild(new QWidget);
        area->setGeometry(0, 0, 1440, 1004);
        area->show();
        stage.show();
        EXPECT_EQ(area->workArea()->geometry(), QRect(0, paperAbove, 1440, 1004 - paperAbove)) << paperAbove;
        EXPECT_EQ(area->header()->mapTo(area, QPoint(0, 0)).y(), paperAbove);
        const QImage picture = area->grab().toImage();
        // Both points lie above y = 20, inside the strip that paperAbove 20 opens. With 0 the
        // frame covers them, so they must not be paper.
        for (const QPoint point : {QPoint(720, 5), QPoint(2, 18)})
            EXPECT_EQ(picture.pixelColor(point) == paper, paperAbove > 0) << paperAbove << " at " << point.x();
        EXPECT_NE(picture.pixelColor(720, 25), paper) << "the surface is porcelain";
        delete area;
    }
}

} // namespace
} // namespace kelmora::test
