#include "app/components/foundation/ui_environment.h"
#include "app/components/foundation/visual_element.h"
#include "app/components/wizard_frame/top_header.h"
#include "app/components/work_area/product_work_area.h"
#include "app/screens/setup/entry_product_area/entry_product_area.h"
#include "tests/support/component_stage.h"
#include "tests/support/ui_lookup.h"

#include <gtest/gtest.h>

namespace kelmora {
namespace {

TEST(EntryAreaWidth, WideFromTheThresholdOrTheFlag)
{
    struct Case {
        std::optional<double> threshold;
        bool wide;
        double surface;
        bool expected;
    };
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
        EXPECT_EQ(area->header()->x(), c.headerLeft) << c.wide;
        EXPECT_EQ(content->y(), area->header()->height());
        EXPECT_EQ(content->width(), c.wide ? 1440 : 1180);
        EXPECT_NE(ui::find(area, QStringLiteral("back-button")), nullptr);
        delete area;
    }
}

} // namespace
} // namespace kelmora
