#include "host/application/main_window_presentation.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>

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
    arguments.prepend(QStringLiteral("kelmora"));
    EXPECT_EQ(MainWindowPresentation::resolveMode(CommandLine(arguments), GetParam().hasBoundary), GetParam().mode);
}

void PrintTo(const ModeCase& c, std::ostream* out)
{
    *out << "[" << c.arguments.join(u' ').toStdString() << "]" << (c.hasBoundary ? " with boundary" : "");
}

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
    window.setWindowFlag(Qt::FramelessWindowHint);
    window.setWindowState(Qt::WindowFullScreen);

    MainWindowPresentation::configure(window, Mode::controlledFixed);

    expectOrdinaryDecorations(window);
    EXPECT_EQ(window.size(), QSize(1440, 1004));
    EXPECT_EQ(window.minimumSize(), QSize(1440, 1004));
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowFullscreenButtonHint));
    EXPECT_EQ(window.geometry().center(), window.screen()->availableGeometry().center());
}

TEST(MainWindowPresentationTest, TheFillWindowTakesTheGivenFrameOrItsScreensVisibleArea)
{
    QMainWindow window;
    MainWindowPresentation::configure(window, Mode::fillScreen, QRect(10, 20, 1300, 900));

    expectOrdinaryDecorations(window);
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowFullscreenButtonHint));
    EXPECT_EQ(window.minimumSize(), QSize(1024, 700));
    EXPECT_EQ(window.geometry(), QRect(10, 20, 1300, 900));

    QMainWindow onScreen;
    MainWindowPresentation::configure(onScreen, Mode::fillScreen);
    const QRect visible = onScreen.screen()->availableGeometry();
    EXPECT_EQ(onScreen.geometry().size(), visible.size().expandedTo(QSize(1024, 700)));
}

TEST(MainWindowPresentationTest, ConfiguringAShownWindowAgainKeepsItShown)
{
    QMainWindow window;
    MainWindowPresentation::configure(window, Mode::fillScreen);
    window.show();
    MainWindowPresentation::configure(window, Mode::controlledFixed);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.size(), QSize(1440, 1004));
}

} // namespace
} // namespace kelmora::host
