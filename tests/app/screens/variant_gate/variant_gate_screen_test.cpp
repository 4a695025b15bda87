/*
 * Checks the variant gate screen on a stage window: what its back, stay and configure controls do
 * by mouse and by keyboard, where the header and panel stand, and what happens when an exit
 * throws. All tests but one get the screen from show(), whose callbacks merely count, so an action
 * is recognised by two counters. The test of rejected exits builds its own screen with throwing
 * callbacks and collects the reports through the detached error sink.
 */
#include "app/components/actions/action_button.h"
#include "app/components/foundation/text_view.h"
#include "app/components/foundation/visual_element.h"
#include "app/components/wizard_frame/back_button.h"
#include "app/components/wizard_frame/entry_header_pills.h"
#include "app/components/wizard_frame/main_control_focus.h"
#include "app/components/wizard_frame/top_header.h"
#include "app/components/work_area/centered_screen_skeleton.h"
#include "app/screens/variant_gate/variant_gate_screen.h"
#include "base/detached_task.h"
#include "base/errors.h"
#include "tests/support/component_stage.h"
#include "tests/support/frame_pump.h"
#include "tests/support/keyboard_walk.h"
#include "tests/support/screenshot.h"
#include "tests/support/ui_lookup.h"

#include <QTest>

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

// GoogleTest makes a new fixture for each test, so both counters start at 0 and the stage holds no
// earlier screen.
class VariantGateScreenTest : public ::testing::Test {
protected:
    VariantGateScreen* show()
    {
        // The callbacks capture the fixture, which must outlive the screen. Of the checks only the
        // female voice is set, which leaves the two missing items that the panel test counts.
        auto* screen = new VariantGateScreen({.currentDialect = EnglishDialect::uk,
                                              .targetDialect = EnglishDialect::us,
                                              .checks = {.hasFemaleVoice = true},
                                              .stay = [this] { ++stays; },
                                              .configure = [this] { ++configures; }},
                                             stage.window());
        stage.showFilledWith(screen);
        // Frames are run before returning, so tests can read positions and send input straight
        // away.
        pumpFrames(stage.frames());
        return screen;
    }

    ComponentStage stage;
    int stays = 0;
    int configures = 0;
};

QRect inWindow(const QWidget* widget)
{
    // Rectangles of widgets with different parents can be compared only in one coordinate system,
    // here the window's.
    return QRect(widget->mapTo(widget->window(), QPoint()), widget->size());
}

TEST_F(VariantGateScreenTest, BackAndStayBothStayAndSetUpConfigures)
{
    VariantGateScreen* screen = show();
    ASSERT_NE(screen->header()->backButton(), nullptr);
    QTest::mouseClick(screen->header()->backButton(), Qt::LeftButton);
    QTest::mouseClick(findElement<ActionButton>(stage.window(), QStringLiteral("variant-gate-stay")), Qt::LeftButton);
    // Checked before configure is clicked, so a back or stay control wired to the wrong callback
    // shows up here instead of being hidden in the final totals.
    EXPECT_EQ(stays, 2);
    EXPECT_EQ(configures, 0);
    QTest::mouseClick(findElement<ActionButton>(stage.window(), QStringLiteral("variant-gate-configure")),
                      Qt::LeftButton);
    EXPECT_EQ(configures, 1);
}

TEST_F(VariantGateScreenTest, TheKeyboardReachesBackStayAndSetUpInReadingOrderAndPressesThem)
{
    VariantGateScreen* screen = show();
    // Arriving, the keyboard lands on the main action.
    QWidget* main = mainControlOf(screen);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(ui::accessibilityIdentifierOf(main), QStringLiteral("variant-gate-configure"));
    main->setFocus(Qt::TabFocusReason);
    expectEveryTabStopUsable("variant gate");
    QStringList order;
    // A stop without an identifier appears under its object name, so an extra, missing or swapped
    // stop changes the joined text and fails the comparison.
    for (const TabStop& stop : tabAround())
        order.append(ui::accessibilityIdentifierOf(stop.widget).value_or(stop.widget->objectName()));
    EXPECT_EQ(order.join(QLatin1Char(' ')).toStdString(), "back-button variant-gate-stay variant-gate-configure");

    struct Press {
        QWidget* control;
        Qt::Key key;
    };
    // Stay is pressed with Space, back and configure with Return. Back and stay share one
    // callback, so the three presses give 2 stays and 1 configure.
    for (const Press& press : {Press{findElement(stage.window(), QStringLiteral("variant-gate-stay")), Qt::Key_Space},
                               Press{screen->header()->backButton(), Qt::Key_Return}, Press{main, Qt::Key_Return}}) {
        press.control->setFocus(Qt::TabFocusReason);
        QTest::keyClick(press.control, press.key);
    }
    EXPECT_EQ(stays, 2);
    EXPECT_EQ(configures, 1);
}

TEST_F(VariantGateScreenTest, HeaderHasNoMenusAndKeepsTheWordmarkCentredOnTheFullWidth)
{
    VariantGateScreen* screen = show();
    EXPECT_EQ(screen->header()->pills(), nullptr);
    EXPECT_EQ(screen->header()->wordmark()->plainText(), QStringLiteral("KELMORA"));
    const QRect header = inWindow(screen->header());
    const QRect wordmark = inWindow(screen->header()->wordmark());
    // The header fills the window up to a cap of 1180: a window 1024 wide gives 1024, one 1440
    // wide gives 1180.
    EXPECT_EQ(header.width(), stage.window()->width() > 1180 ? 1180 : stage.window()->width());
    // QRect::center() works in whole pixels, so widths of different parity can put two centred
    // boxes one pixel apart; hence the tolerance of 1.
    EXPECT_NEAR(wordmark.center().x(), header.center().x(), 1);
    EXPECT_LT(inWindow(screen->header()->backButton()).right(), wordmark.left());
}

TEST_F(VariantGateScreenTest, PanelStandsCentredBelowTheHeader)
{
    VariantGateScreen* screen = show();
    EXPECT_NE(ui::find(stage.window(), QStringLiteral("variant-gate")), nullptr);
    const QRect header = inWindow(screen->header());
    const QRect panel = inWindow(screen->panel());
    const QRect body = inWindow(screen->body());
    // QRect::bottom() is top + height - 1, the last row inside. A header at 0 with height 80 ends
    // at 79, and a body that touches it starts at 80. For the same reason the body's last row is
    // the window's height less 1.
    EXPECT_EQ(body.top(), header.bottom() + 1);
    EXPECT_EQ(body.bottom(), stage.window()->height() - 1);
    EXPECT_GE(panel.top(), body.top() + VariantGateScreen::verticalPadding);
    EXPECT_NEAR(panel.center().x(), header.center().x(), 1);
    EXPECT_NEAR(panel.center().y(), body.center().y(), 1);
    // Missing: speech recognition and the male voice of English US; staying keeps English UK.
    EXPECT_EQ(screen->panel()->cards().size(), 2);
    // The heading names the target dialect and the stay action the current one, so swapping the
    // two would fail both checks.
    EXPECT_EQ(screen->panel()->heading()->plainText(), QStringLiteral("English US still needs a few things"));
    EXPECT_EQ(screen->panel()->stayAction()->label()->plainText(), QStringLiteral("Stay with English UK"));
}

TEST_F(VariantGateScreenTest, ARejectedExitIsReportedAndTheScreenStays)
{
    auto* screen = new VariantGateScreen(
        {.stay = [] { throw StateError("Application data must load successfully before navigation."); },
         .configure = [] { throw StateError("A variant change target is required before setup."); }},
        stage.window());
    // show() is not used here, so the screen is given the window's size by hand before the stage
    // appears.
    screen->resize(stage.window()->size());
    stage.show();
    QStringList reported;
    // The sink is shared beyond this test and its lambda refers to the local list, so it has to be
    // cleared before the list goes out of scope.
    setDetachedErrorSink([&](std::exception_ptr, const QString& context) { reported.append(context); });
    QTest::mouseClick(screen->header()->backButton(), Qt::LeftButton);
    QTest::mouseClick(screen->panel()->stayAction(), Qt::LeftButton);
    QTest::mouseClick(screen->panel()->configureAction(), Qt::LeftButton);
    setDetachedErrorSink({});
    // One report per click: back and stay both run the throwing stay callback, and configure runs
    // its own.
    EXPECT_EQ(reported.size(), 3);
    EXPECT_TRUE(screen->isVisible());
    EXPECT_TRUE(screen->panel()->configureAction()->isEnabled());
}

TEST_F(VariantGateScreenTest, Screenshot)
{
    VariantGateScreen* screen = show();
    // An empty result means that no picture was saved; the image itself is not compared with
    // anything here.
    EXPECT_FALSE(saveScreenshot(screen, QStringLiteral("variant-gate-screen")).isEmpty());
}

} // namespace
} // namespace kelmora::test
