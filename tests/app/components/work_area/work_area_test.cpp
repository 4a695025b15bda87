/*
 * Checks how the work area sizes its surface and content in each window mode, how a fluid size
 * stays within its bounds, and how the centred screen skeleton places and scrolls a block. Two
 * value tables cover the pure arithmetic and need no widgets. The other cases build real widgets,
 * and those that read laid-out geometry first show them and drain pending events. WorkAreaFixture
 * holds the setup shared by the work area cases, while the skeleton cases wrap fixed-size blocks
 * so that expected positions are plain sums.
 */
#include "app/components/foundation/visual_element.h"
#include "app/components/surfaces/work_surface.h"
#include "app/components/work_area/centered_screen_skeleton.h"
#include "app/components/work_area/fluid_size.h"
#include "app/components/work_area/product_work_area.h"
#include "app/texts/localization_scope.h"
#include "tests/support/accessibility_readers.h"
#include "tests/support/pending_events.h"
#include "tests/support/qt_printers.h"
#include "tests/support/scroll_bars.h"
#include "tests/support/ui_lookup.h"

#include <QScrollBar>

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

using ui::ProductWindowMode;

// An offer without a limit on that axis. The table expects it to fall back to 1440 wide or 900
// high, whichever the mode.
constexpr double unbounded = ProductWorkArea::unbounded;

// The name becomes the suffix of the generated test name, so it must be unique and made of letters
// and digits.
struct WidthCase {
    const char* name;
    ProductWindowMode mode;
    double offeredWidth;
    double offeredHeight;
    // In fill mode this lets the content take the whole surface width instead of stopping at 1180.
    bool wide;
    WorkAreaGeometry expected;
};

class WorkAreaGeometryTable : public ::testing::TestWithParam<WidthCase> { };

TEST_P(WorkAreaGeometryTable, FollowsTheWindowMode)
{
    const WidthCase& c = GetParam();
    const WorkAreaGeometry geometry = ProductWorkArea::geometryFor(c.mode, c.offeredWidth, c.offeredHeight, c.wide);
    EXPECT_EQ(geometry.surfaceWidth, c.expected.surfaceWidth);
    EXPECT_EQ(geometry.surfaceHeight, c.expected.surfaceHeight);
    EXPECT_EQ(geometry.contentWidth, c.expected.contentWidth);
    // The width-only query gets neither the height nor the wide flag, yet must agree with the full
    // geometry.
    EXPECT_EQ(ProductWorkArea::surfaceWidthFor(c.mode, c.offeredWidth), c.expected.surfaceWidth);
}

// Fixed mode takes the smaller of the offer and 1440 and stays 900 high, so an offer of 1200 gives
// 1200. Fill mode takes the offer as it is. Content is the smaller of 1180 and the surface width:
// a surface of 1000 gives content of 1000.
INSTANTIATE_TEST_SUITE_P(
    Offers, WorkAreaGeometryTable,
    ::testing::Values(
        WidthCase{"fixedWide", ProductWindowMode::fixed, 1600, 1004, false, {1440, 900, 1180}},
        WidthCase{"fixedNarrow", ProductWindowMode::fixed, 1200, 1004, false, {1200, 900, 1180}},
        WidthCase{"fixedUnbounded", ProductWindowMode::fixed, unbounded, unbounded, false, {1440, 900, 1180}},
        WidthCase{"fillWide", ProductWindowMode::fill, 1600, 1004, false, {1600, 1004, 1180}},
        WidthCase{"fillWideFlag", ProductWindowMode::fill, 1600, 1004, true, {1600, 1004, 1600}},
        WidthCase{"fillUnboundedHeight", ProductWindowMode::fill, 1000, unbounded, false, {1000, 900, 1000}},
        WidthCase{"fillUnboundedWidth", ProductWindowMode::fill, unbounded, 700, false, {1440, 700, 1180}}),
    [](const auto& info) { return std::string(info.param.name); });

struct FluidCase {
    double width;
    double expected;
};

class FluidSizeTable : public ::testing::TestWithParam<FluidCase> { };

TEST_P(FluidSizeTable, IsAPercentOfTheWidthWithinItsBounds)
{
    // The three numbers act as lower bound, percentage and upper bound.
    EXPECT_DOUBLE_EQ((FluidSize{24, 4, 52}.at(GetParam().width)), GetParam().expected);
}

// 4 percent of 1440 is 57.6, cut to 52; of 1000 it is 40, within bounds; of 400 it is 16, raised
// to 24.
INSTANTIATE_TEST_SUITE_P(Widths, FluidSizeTable,
                         ::testing::Values(FluidCase{1440, 52}, FluidCase{1000, 40}, FluidCase{400, 24}));

// A window with the shell's scopes and a work area filling it.
struct WorkAreaFixture {
    explicit WorkAreaFixture(ProductWindowMode mode, QSize size)
    {
        // No pointer is kept because the scope is a child of the window; the accessibility case
        // finds it there with findChild.
        new LocalizationScope(Locale(QStringLiteral("en")), &window);
        environment = new ui::UiEnvironment(&window);
        environment->setWindowMode(mode);
        area = new ProductWorkArea(&window);
        screen = new QWidget;
        area->setChild(screen);
        window.resize(size);
        // No layout manages the work area here, so it gets the window's full size by hand.
        area->setGeometry(QRect(QPoint(), size));
        window.show();
        runPendingEvents();
    }

    // Held by value, so it lives as long as the fixture. The work area is its child and is deleted
    // with it, which is why the pointers below are never deleted here.
    QWidget window;
    ui::UiEnvironment* environment;
    ProductWorkArea* area;
    QWidget* screen;
};

TEST(ProductWorkArea, PutsTheContentAtTheTopCentreOfTheSurface)
{
    WorkAreaFixture fixture(ProductWindowMode::fill, QSize(1600, 1004));
    auto* surface = findElement<WorkSurface>(&fixture.window, QStringLiteral("element.product-work-surface"));
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->geometry(), QRect(0, 0, 1600, 1004));
    // Mapping to the window makes the check independent of the widgets in between. The left edge
    // is (1600 - 1180) / 2 = 210.
    EXPECT_EQ(QRect(fixture.screen->mapTo(&fixture.window, QPoint()), fixture.screen->size()),
              QRect(210, 0, 1180, 1004));
    // No events are drained before the next checks, so the new width has to be applied within this
    // call.
    fixture.area->setWide(true);
    EXPECT_EQ(fixture.screen->width(), 1600);
    // The width reported to the screen is 1440 even though surface and content are both 1600 wide
    // here.
    EXPECT_EQ(ui::UiEnvironment::surfaceWidthOf(fixture.screen), 1440);
}

TEST(ProductWorkArea, FollowsAWindowModeChange)
{
    WorkAreaFixture fixture(ProductWindowMode::fill, QSize(1600, 1004));
    fixture.environment->setWindowMode(ProductWindowMode::fixed);
    EXPECT_EQ(fixture.area->surface()->size(), QSize(1440, 900));
    // The narrower surface is centred in the window: (1600 - 1440) / 2 = 80.
    EXPECT_EQ(fixture.area->surface()->x(), 80);
}

TEST(ProductWorkArea, TheSurfaceIsALabelledAccessibilityContainer)
{
    WorkAreaFixture fixture(ProductWindowMode::fixed, QSize(1440, 1004));
    const AccessibleReading reading = readAccessible(fixture.area->surface());
    EXPECT_EQ(reading.identifier, QStringLiteral("element.product-work-surface"));
    EXPECT_EQ(reading.name, QStringLiteral("Product work area"));
    EXPECT_TRUE(ui::semanticsTagOf(fixture.area->surface())->spec().container);

    // A UI language chosen meanwhile names it in that language.
    fixture.window.findChild<LocalizationScope*>()->setAppLocale(Locale(QStringLiteral("de")));
    // The same surface is read again, so its name has to follow the language and not stay as it
    // was at construction.
    EXPECT_EQ(readAccessible(fixture.area->surface()).name, QStringLiteral("Arbeitsbereich der App"));
}

// The block is returned without a parent, so the caller must hand it to an owner.
QWidget* blockOf(int width, int height)
{
    auto* block = new QWidget;
    block->setFixedSize(width, height);
    return block;
}

TEST(CenteredScreenSkeleton, CentresShortContentAndScrollsTallContent)
{
    CenteredScreenSkeleton shortScreen(blockOf(300, 200), QMargins(40, 20, 40, 20));
    shortScreen.resize(1000, 800);
    shortScreen.show();
    runPendingEvents();
    QWidget* padded = ui::find(&shortScreen, QStringLiteral("centered-screen-content"));
    ASSERT_EQ(padded, shortScreen.paddedBox());
    // Margins add to the block: 300 + 40 + 40 wide and 200 + 20 + 20 high.
    EXPECT_EQ(padded->size(), QSize(380, 240));
    EXPECT_EQ(QRect(padded->mapTo(&shortScreen, QPoint()), padded->size()).center(), QRect(0, 0, 1000, 800).center());
    EXPECT_EQ(shortScreen.verticalScrollBar()->maximum(), 0);

    CenteredScreenSkeleton tall(blockOf(300, 1500), QMargins(40, 20, 40, 20));
    tall.resize(1000, 800);
    tall.show();
    runPendingEvents();
    // Content taller than the viewport starts at the top; centring it would put its upper part out
    // of reach of scrolling.
    EXPECT_EQ(tall.paddedBox()->y(), 0);
    // The padded box is 1540 high in a window of 800, which leaves about 740 to scroll.
    EXPECT_GT(tall.verticalScrollBar()->maximum(), 700);
    // It scrolls under the product's bar, which takes nothing from the width.
    EXPECT_TRUE(platformScrollBarsShown(&tall).isEmpty());
    ASSERT_NE(overlayBarOf(&tall), nullptr);
    EXPECT_EQ(overlayBarOf(&tall)->visibility(), ui::ThumbVisibility::whileScrolling);
    // Centring over the full 1000 gives 310; a bar that took up width would shift this to the
    // left.
    EXPECT_EQ(tall.paddedBox()->x(), (1000 - 380) / 2);
}

TEST(CenteredScreenSkeleton, LetsTheSurfaceBehindItShowThrough)
{
    QWidget backdrop;
    backdrop.setAutoFillBackground(true);
    QPalette red = backdrop.palette();
    red.setColor(QPalette::Window, Qt::red);
    backdrop.setPalette(red);
    auto* skeleton = new CenteredScreenSkeleton(blockOf(100, 100), QMargins(), &backdrop);
    QPalette blue = skeleton->palette();
    blue.setColor(QPalette::Window, Qt::blue);
    skeleton->setPalette(blue);
    backdrop.resize(400, 400);
    skeleton->resize(400, 400);
    backdrop.show();
    runPendingEvents();
    // The block covers only the middle 100 by 100, so this corner pixel shows the skeleton's own
    // background. Blue here would mean that the skeleton paints its palette colour over the
    // backdrop.
    EXPECT_EQ(backdrop.grab().toImage().pixelColor(5, 5), QColor(Qt::red));
}

TEST(CenteredScreenSkeleton, InAnUnboundedColumnTakesOnlyItsContentsHeight)
{
    CenteredScreenSkeleton skeleton(blockOf(300, 200), QMargins(10, 10, 10, 10));
    // The hint alone is asked for, so nothing is shown or resized: 300 + 20 by 200 + 20.
    EXPECT_EQ(skeleton.sizeHint(), QSize(320, 220));
}

} // namespace
} // namespace kelmora::test
