/*
 * Checks how a window's presentation mode is chosen from the command line and what each mode does
 * to its flags, size and position. Placement is first tested as plain arithmetic on a screen area
 * and frame margins, with no window involved. Real windows are then configured, before and after
 * being shown, to check that the results hold with an actual frame.
 */
#include "host/application/main_window_presentation.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QWindow>

#include <gtest/gtest.h>

namespace kelmora::host {
namespace {

using Mode = MainWindowPresentation::Mode;

struct ModeCase {
    QStringList arguments;
    bool hasBoundary;
    Mode mode;
};

class ResolveModeTest : public ::testing::TestWithParam<ModeCase> { };

TEST_P(ResolveModeTest, TakesTheFirstRuleThatApplies)
{
    QStringList arguments = GetParam().arguments;
    // Fills the program path's place, which switch lookups skip.
    arguments.prepend(QStringLiteral("kelmora"));
    EXPECT_EQ(MainWindowPresentation::resolveMode(CommandLine(arguments), GetParam().hasBoundary), GetParam().mode);
}

void PrintTo(const ModeCase& c, std::ostream* out)
{
    *out << "[" << c.arguments.join(u' ').toStdString() << "]" << (c.hasBoundary ? " with boundary" : "");
}

// An exact foreground switch wins over everything else, even a boundary. Without it, a boundary,
// the bridge switch or a capture control switch gives the fixed mode, and otherwise the window
// fills the screen. The capture switch counts even with an empty value, but not without its equals
// sign. The background switch does not choose the mode: its row is fixed because of the bridge
// switch.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResolveModeTest,
    ::testing::Values(
        ModeCase{{}, false, Mode::fillScreen}, ModeCase{{}, true, Mode::controlledFixed},
        ModeCase{{"--e2e-accessibility-bridge"}, false, Mode::controlledFixed},
        ModeCase{{"--capture-current-control="}, false, Mode::controlledFixed},
        ModeCase{{"--capture-current-control=/tmp/capture"}, false, Mode::controlledFixed},
        ModeCase{{"--presentation=foreground", "--e2e-accessibility-bridge"}, false, Mode::fillScreen},
        ModeCase{{"--presentation=foreground"}, true, Mode::fillScreen},
        ModeCase{{"--presentation=background", "--e2e-accessibility-bridge"}, false, Mode::controlledFixed},
        ModeCase{{"--presentation=Foreground", "--e2e-accessibility-bridge"}, false, Mode::controlledFixed},
        ModeCase{{"--presentation=foreground ", "--e2e-accessibility-bridge"}, false, Mode::controlledFixed},
        ModeCase{{"--capture-current-control"}, false, Mode::fillScreen},
        ModeCase{{"--persistent-data-mode=clean"}, false, Mode::fillScreen}),
    [](const auto& info) { return std::to_string(info.index); });

TEST(MainWindowPresentationTest, ModesHaveTheirWireNames)
{
    EXPECT_EQ(MainWindowPresentation::toWire(Mode::fillScreen), QStringLiteral("fill"));
    EXPECT_EQ(MainWindowPresentation::toWire(Mode::controlledFixed), QStringLiteral("fixed"));
}

void expectOrdinaryDecorations(const QWidget& window)
{
    const Qt::WindowFlags flags = window.windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_FALSE(window.windowState().testFlag(Qt::WindowFullScreen));
}

TEST(MainWindowPresentationTest, TheFixedWindowIsExactly1440By1004AndCentred)
{
    QMainWindow window;
    // Starts from a frameless, full-screen window, so the checks pass only if configure undoes
    // both.
    window.setWindowFlag(Qt::FramelessWindowHint);
    window.setWindowState(Qt::WindowFullScreen);

    MainWindowPresentation::configure(window, Mode::controlledFixed);

    expectOrdinaryDecorations(window);
    EXPECT_EQ(window.size(), QSize(1440, 1004));
    EXPECT_EQ(window.minimumSize(), QSize(1440, 1004));
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowFullscreenButtonHint));
    // The test screen is smaller than the window.
    EXPECT_EQ(window.frameGeometry().topLeft(), window.screen()->availableGeometry().topLeft());
}

TEST(MainWindowPresentationTest, TheFillWindowTakesTheGivenFrameOrItsScreensVisibleArea)
{
    QMainWindow window;
    // The given area exceeds the 1024 by 700 minimum in both directions, so that minimum stays
    // whole.
    MainWindowPresentation::configure(window, Mode::fillScreen, QRect(10, 20, 1300, 900));

    expectOrdinaryDecorations(window);
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowFullscreenButtonHint));
    EXPECT_EQ(window.minimumSize(), QSize(1024, 700));
    EXPECT_EQ(window.geometry(), QRect(10, 20, 1300, 900));

    QMainWindow onScreen;
    MainWindowPresentation::configure(onScreen, Mode::fillScreen);
    const QRect visible = onScreen.screen()->availableGeometry();
    EXPECT_EQ(onScreen.frameGeometry(), visible);
    // On a screen smaller than the usual minimum, the minimum shrinks to the screen; otherwise the
    // window could not fit.
    EXPECT_EQ(onScreen.minimumSize(), visible.size().boundedTo(QSize(1024, 700)));
}

struct PlacementCase {
    const char* name;
    Mode mode;
    // Empty when there is no screen, in which case no position is expected either.
    std::optional<QRect> area;
    QMargins frame;
    QSize minimumSize;
    // The size of the content without its frame, whereas frameTopLeft is the outer corner of the
    // frame.
    QSize size;
    std::optional<QPoint> frameTopLeft;
};

void PrintTo(const PlacementCase& c, std::ostream* out)
{
    *out << c.name;
}

class PlacementTest : public ::testing::TestWithParam<PlacementCase> { };

TEST_P(PlacementTest, KeepsTheWindowOnItsScreen)
{
    const PlacementCase& c = GetParam();
    const MainWindowPresentation::Placement placement = MainWindowPresentation::placement(c.mode, c.area, c.frame);
    EXPECT_EQ(placement.minimumSize, c.minimumSize);
    EXPECT_EQ(placement.size, c.size);
    EXPECT_EQ(placement.frameTopLeft, c.frameTopLeft);
}

constexpr QSize fixed{1440, 1004};
constexpr QSize fillMinimum{1024, 700};

constexpr QMargins noFrame{};
// The order is left, top, right, bottom, so this frame adds 4 to the width and 32 to the height.
constexpr QMargins titleBar{2, 30, 2, 2};

// A fixed window keeps its size and is centred with its frame: on 1600 by 1200 the framed window
// is 1444 by 1036, which leaves 156 / 2 = 78 and 164 / 2 = 82. Each axis is handled alone, and one
// that does not fit starts at the area's edge, as on 1920 by 900, where x is 480 / 2 = 240 and y
// is 0. A fill window is the area less the frame, so 1300 by 900 becomes 1296 by 868, and its
// minimum is cut to that size where it is smaller.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlacementTest,
    ::testing::Values(PlacementCase{"FixedCentredOnALargeScreen", Mode::controlledFixed, QRect(0, 0, 1600, 1200),
                                    noFrame, fixed, fixed, QPoint(80, 98)},
                      PlacementCase{"FixedFrameCentred", Mode::controlledFixed, QRect(0, 0, 1600, 1200), titleBar,
                                    fixed, fixed, QPoint(78, 82)},
                      PlacementCase{"FixedAtTheTopLeftOfASmallScreen", Mode::controlledFixed, QRect(0, 0, 1280, 800),
                                    noFrame, fixed, fixed, QPoint(0, 0)},
                      PlacementCase{"FixedTitleBarOnASmallScreen", Mode::controlledFixed, QRect(0, 0, 1280, 800),
                                    titleBar, fixed, fixed, QPoint(0, 0)},
                      PlacementCase{"FixedBelowAPanel", Mode::controlledFixed, QRect(0, 27, 1366, 741), noFrame, fixed,
                                    fixed, QPoint(0, 27)},
                      PlacementCase{"FixedOnAWideLowScreen", Mode::controlledFixed, QRect(0, 0, 1920, 900), noFrame,
                                    fixed, fixed, QPoint(240, 0)},
                      PlacementCase{"FixedOnANarrowSecondScreen", Mode::controlledFixed, QRect(1920, 0, 1280, 1024),
                                    noFrame, fixed, fixed, QPoint(1920, 10)},
                      PlacementCase{"FixedWithoutAScreen", Mode::controlledFixed, std::nullopt, titleBar, fixed, fixed,
                                    std::nullopt},
                      PlacementCase{"FillCoversTheArea", Mode::fillScreen, QRect(10, 20, 1300, 900), noFrame,
                                    fillMinimum, QSize(1300, 900), QPoint(10, 20)},
                      PlacementCase{"FillFrameCoversTheArea", Mode::fillScreen, QRect(10, 20, 1300, 900), titleBar,
                                    fillMinimum, QSize(1296, 868), QPoint(10, 20)},
                      PlacementCase{"FillOnAScreenBelowTheMinimum", Mode::fillScreen, QRect(0, 0, 800, 600), noFrame,
                                    QSize(800, 600), QSize(800, 600), QPoint(0, 0)},
                      PlacementCase{"FillWithFrameBelowTheMinimum", Mode::fillScreen, QRect(0, 0, 800, 600), titleBar,
                                    QSize(796, 568), QSize(796, 568), QPoint(0, 0)},
                      PlacementCase{"FillOnAScreenBelowTheMinimumWidth", Mode::fillScreen, QRect(0, 24, 1000, 744),
                                    noFrame, QSize(1000, 700), QSize(1000, 744), QPoint(0, 24)},
                      PlacementCase{"FillWithoutAScreen", Mode::fillScreen, std::nullopt, titleBar, fillMinimum,
                                    fillMinimum, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MainWindowPresentationTest, AShownWindowsFrameIsFittedToo)
{
    QMainWindow window;
    window.show();
    const QRect visible = window.screen()->availableGeometry();
    // Without a real frame the checks below could not tell the frame's geometry from the
    // content's. The window handle is there to ask because the window has been shown.
    ASSERT_FALSE(window.windowHandle()->frameMargins().isNull()); // the test platform draws a frame

    MainWindowPresentation::configure(window, Mode::fillScreen);
    EXPECT_EQ(window.frameGeometry(), visible);

    // Goes from a window that fits the screen to one that does not, so the frame must start at the
    // area's corner while the content keeps its full size.
    MainWindowPresentation::configure(window, Mode::controlledFixed);
    EXPECT_EQ(window.frameGeometry().topLeft(), visible.topLeft());
    EXPECT_EQ(window.size(), QSize(1440, 1004));
}

TEST(MainWindowPresentationTest, ConfiguringAShownWindowAgainKeepsItShown)
{
    QMainWindow window;
    MainWindowPresentation::configure(window, Mode::fillScreen);
    window.show();
    // The two modes differ in the full-screen button flag, and Qt hides a shown window when its
    // flags change, so configure has to show it again.
    MainWindowPresentation::configure(window, Mode::controlledFixed);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.size(), QSize(1440, 1004));
}

} // namespace
} // namespace kelmora::host
