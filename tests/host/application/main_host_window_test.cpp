/*
 * Builds the main window on a scripted platform with a probe in place of the library, then checks
 * the view, channels, title, size and focus behaviour. The probe is called while the window is
 * being constructed and immediately asks for the presentation mode. Tests that need the window
 * shown then call applicationDidFinishLaunching on the delegate, and the probe's answer is read by
 * running its stored coroutine.
 */
#include "host/application/main_host_window.h"
#include "tests/support/host_channels_fixture.h"

#include <QAccessible>
#include <QApplication>
#include <QScreen>

namespace kelmora::host {
namespace {

using namespace kelmora::test;

// Stands in for the library: records where it was started and asks the host at once, as the
// library's entry does, how the window is shown.
struct LibraryProbe {
    // Also marks whether the library has started: the entry expects it to be null, so a probe used
    // for a second window must have it reset.
    engine::Messenger* messenger = nullptr;
    QWidget* view = nullptr;
    std::optional<QCoro::Task<engine::ChannelValue>> firstAnswer;

    MainHostWindow::LibraryEntry entry()
    {
        // The lambda keeps a pointer to this probe, so the probe must outlive any window that may
        // call it.
        return [this](engine::Messenger& startedOn, QWidget& startedIn) {
            EXPECT_EQ(messenger, nullptr) << "started twice";
            messenger = &startedOn;
            view = &startedIn;
            // This channel is gone when the lambda returns, while the call it started stays open
            // in firstAnswer.
            const engine::MethodChannel diagnostics(startedOn, QStringLiteral("kelmora/diagnostics"));
            firstAnswer = diagnostics.invoke(QStringLiteral("windowPresentationMode"));
        };
    }
};

class MainHostWindowTest : public ::testing::Test {
protected:
    std::unique_ptr<AppDelegate> delegateFor(QStringList switches)
    {
        switches.prepend(QStringLiteral("kelmora"));
        // The delegate is built on services from the fixture's platform, which outlives it because
        // each test holds the delegate in a local variable.
        return std::make_unique<AppDelegate>(CommandLine(switches), platform.services());
    }

    ScriptedPlatform platform;
    LibraryProbe library;
};

TEST_F(MainHostWindowTest, TheLibraryStartsInTheWindowsViewAfterEveryChannelIsInstalled)
{
    const auto delegate = delegateFor({QStringLiteral("--e2e-accessibility-bridge")});
    MainHostWindow window(*delegate, library.entry());

    EXPECT_EQ(library.messenger, &window.messenger());
    EXPECT_EQ(library.view, &window.view());
    EXPECT_EQ(window.centralWidget(), &window.view());
    ASSERT_TRUE(library.firstAnswer.has_value());
    // An answer here shows that the diagnostics channel can serve a call made from the library's
    // entry. The bridge switch is what makes the mode "fixed".
    EXPECT_EQ(runCoroutine(std::move(*library.firstAnswer)), engine::ChannelValue("fixed"));
}

TEST_F(MainHostWindowTest, FinishingTheLaunchShowsTheWindowInItsModeAndInstallsNothingMore)
{
    const auto delegate = delegateFor({QStringLiteral("--e2e-accessibility-bridge")});
    MainHostWindow window(*delegate, library.entry());
    EXPECT_EQ(window.size(), QSize(1440, 1004));

    // Moves the size away from the one set at construction, so the check below proves that
    // finishing the launch applies it again.
    window.resize(800, 600);
    delegate->applicationDidFinishLaunching(window, window.messenger());

    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.size(), QSize(1440, 1004));
    EXPECT_EQ(window.minimumSize(), QSize(1440, 1004));
    EXPECT_TRUE(QGuiApplication::quitOnLastWindowClosed());
}

TEST_F(MainHostWindowTest, TheWindowIsTitledForTheWindowSystemAndAScreenReader)
{
    const auto delegate = delegateFor({});
    MainHostWindow window(*delegate, library.entry());
    EXPECT_FALSE(window.windowTitle().isEmpty());
    EXPECT_EQ(window.windowTitle(), QGuiApplication::applicationDisplayName());
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&window)->text(QAccessible::Name), window.windowTitle());
}

TEST_F(MainHostWindowTest, OnlyABackgroundRunShowsItsWindowWithoutTakingTheFocus)
{
    for (const bool background : {false, true}) {
        const auto delegate
            = delegateFor(background ? QStringList{QStringLiteral("--presentation=background")} : QStringList{});
        // Each pass starts the library in a new window, which the probe would otherwise report as
        // a second start.
        library.messenger = nullptr;
        MainHostWindow window(*delegate, library.entry());
        delegate->applicationDidFinishLaunching(window, window.messenger());
        EXPECT_EQ(window.testAttribute(Qt::WA_ShowWithoutActivating), background);
    }
}

TEST_F(MainHostWindowTest, AnOrdinaryRunFillsTheScreen)
{
    const auto delegate = delegateFor({});
    MainHostWindow window(*delegate, library.entry());
    delegate->applicationDidFinishLaunching(window, window.messenger());

    EXPECT_EQ(runCoroutine(std::move(*library.firstAnswer)), engine::ChannelValue("fill"));
    // The test screen is smaller than the usual minimum: the window, frame and all, still fits on it.
    const QRect available = window.screen()->availableGeometry();
    // boundedTo takes the smaller width and the smaller height separately, so the minimum never
    // exceeds the window's own size.
    EXPECT_EQ(window.minimumSize(), window.size().boundedTo(QSize(1024, 700)));
    // The frame is compared, not the content, so the title bar and borders must fit within the
    // screen as well.
    EXPECT_EQ(window.frameGeometry(), available);
}

} // namespace
} // namespace kelmora::host
