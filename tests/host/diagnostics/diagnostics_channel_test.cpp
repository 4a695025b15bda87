/*
 * Checks what the diagnostics channel answers for different command lines: the data mode, the
 * window mode, the launch debug object, the accessibility mode and the capture replies. Each test
 * installs the host with its switches first, because the answers depend on them, and then calls
 * the channel by name. The tests at the end cover the installation itself: a repeated one changes
 * nothing, and the handlers are served for as long as the delegate lives.
 */
#include "host/diagnostics/diagnostics_channel.h"
#include "tests/support/host_channels_fixture.h"

#include <QFile>
#include <QTemporaryDir>

namespace kelmora::host {
namespace {

const QString channel = DiagnosticsChannel::channelName;

struct DataModeCase {
    QStringList switches;
    std::optional<QString> answer; // none: the repeated-switch error
};

// GoogleTest finds this by argument type and prints the switches when a case fails, instead of the
// bytes of the struct.
void PrintTo(const DataModeCase& c, std::ostream* out)
{
    *out << "[" << c.switches.join(u' ').toStdString() << "]";
}

class PersistentDataModeTest : public HostChannelsTest, public ::testing::WithParamInterface<DataModeCase> { };

TEST_P(PersistentDataModeTest, AnswersTheSwitchValueUncheckedOrTheRepeatError)
{
    install(GetParam().switches);
    if (GetParam().answer) {
        EXPECT_EQ(call(channel, QStringLiteral("persistentDataMode")), engine::ChannelValue(*GetParam().answer));
    } else {
        const engine::ChannelError error = callError(channel, QStringLiteral("persistentDataMode"));
        EXPECT_EQ(error,
                  engine::ChannelError(QStringLiteral("persistent-data-mode"),
                                       QStringLiteral("persistent data mode was specified more than once")));
        // The error has a code and a message but no details.
        EXPECT_TRUE(error.details().isNull());
    }
}

// A switch with an empty value answers an empty text, while one without "=" counts as not given
// and answers "default". "Clean" keeps its capital, since the value is not checked. Giving the
// switch twice is an error even when both values are equal or empty, or when another switch stands
// between them. Cases are named by index because switches contain characters that test names do
// not allow.
INSTANTIATE_TEST_SUITE_P(
    Cases, PersistentDataModeTest,
    ::testing::Values(DataModeCase{{}, QStringLiteral("default")},
                      DataModeCase{{"--persistent-data-mode=personal"}, QStringLiteral("personal")},
                      DataModeCase{{"--persistent-data-mode=Clean"}, QStringLiteral("Clean")},
                      DataModeCase{{"--persistent-data-mode="}, QString()},
                      DataModeCase{{"--persistent-data-mode"}, QStringLiteral("default")},
                      DataModeCase{{"--persistent-data-mode=clean", "--persistent-data-mode=clean"}, std::nullopt},
                      DataModeCase{{"--persistent-data-mode=", "--persistent-data-mode="}, std::nullopt},
                      DataModeCase{{"--persistent-data-mode=clean", "--presentation=foreground",
                                    "--persistent-data-mode=personal"},
                                   std::nullopt}),
    [](const auto& info) { return std::to_string(info.index); });

struct WindowModeCase {
    QStringList switches;
    const char* answer;
};

void PrintTo(const WindowModeCase& c, std::ostream* out)
{
    *out << "[" << c.switches.join(u' ').toStdString() << "]";
}

class WindowPresentationModeTest : public HostChannelsTest, public ::testing::WithParamInterface<WindowModeCase> { };

TEST_P(WindowPresentationModeTest, AnswersTheModeResolvedAtInstallation)
{
    install(GetParam().switches);
    EXPECT_EQ(call(channel, QStringLiteral("windowPresentationMode")), engine::ChannelValue(GetParam().answer));
    // The delegate's own mode has to agree with the wire answer, so that the window and the
    // library do not follow different modes.
    EXPECT_EQ(MainWindowPresentation::toWire(delegate->windowPresentationMode()),
              QString::fromLatin1(GetParam().answer));
}

// Either automation switch gives "fixed", the capture switch even with an empty value. A
// foreground presentation overrides both and gives "fill"; a background one does not, so the last
// case stays "fixed".
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowPresentationModeTest,
    ::testing::Values(WindowModeCase{{}, "fill"}, WindowModeCase{{"--e2e-accessibility-bridge"}, "fixed"},
                      WindowModeCase{{"--capture-current-control="}, "fixed"},
                      WindowModeCase{{"--presentation=foreground", "--e2e-accessibility-bridge"}, "fill"},
                      WindowModeCase{{"--presentation=foreground", "--capture-current-control=/tmp/x"}, "fill"},
                      WindowModeCase{{"--presentation=background", "--e2e-accessibility-bridge"}, "fixed"}),
    [](const auto& info) { return std::to_string(info.index); });

TEST_F(HostChannelsTest, LaunchDebugIsNullWithoutItsSwitch)
{
    install();
    EXPECT_EQ(call(channel, QStringLiteral("launchDebug")), engine::ChannelValue());
}

TEST_F(HostChannelsTest, LaunchDebugAnswersTheObjectOfTheFileAsText)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("launch-debug.json"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({ "OnboardingScreen.presentation": "summary" })");
    // Closed before the installation, so that the buffered text is on disk whenever the host reads
    // it.
    file.close();
    install({QStringLiteral("--launch-debug=") + path});
    // The spaces inside the braces are gone: the answer is the decoded object written out again,
    // not the raw text of the file.
    EXPECT_EQ(call(channel, QStringLiteral("launchDebug")),
              engine::ChannelValue(QStringLiteral(R"({"OnboardingScreen.presentation":"summary"})")));
}

TEST_F(HostChannelsTest, AccessibilityModeIsTrueOnlyWithItsSwitchAndInstallsTheHooksOnce)
{
    install();
    EXPECT_EQ(call(channel, QStringLiteral("e2eAccessibilityMode")), engine::ChannelValue(false));
    EXPECT_EQ(platform.accessibilityHooks->enableCount(), 0);

    ScriptedPlatform automated;
    // Puts new scripted services in place, so that the second installation shares nothing with the
    // first.
    platform = automated;
    install({QStringLiteral("--e2e-accessibility-bridge")});
    EXPECT_EQ(call(channel, QStringLiteral("e2eAccessibilityMode")), engine::ChannelValue(true));
    EXPECT_EQ(call(channel, QStringLiteral("e2eAccessibilityMode")), engine::ChannelValue(true));
    // Two calls but one installation: asking for the mode must not install the hooks again.
    EXPECT_EQ(platform.accessibilityHooks->enableCount(), 1);
}

TEST_F(HostChannelsTest, WithoutACaptureControlReadyIsRefusedAndBridgeReadyConfirmed)
{
    install();
    // Refused both without arguments and with a complete result: what decides is the absence of a
    // control, not the content.
    for (const engine::ChannelValue& arguments :
         {engine::ChannelValue(), engine::ChannelValue{{"request_id", 1}, {"state", "active-session"}}})
        EXPECT_EQ(call(channel, QStringLiteral("captureCurrentReady"), arguments), engine::ChannelValue(false));
    EXPECT_EQ(call(channel, QStringLiteral("captureCurrentBridgeReady")), engine::ChannelValue(true));
}

TEST_F(HostChannelsTest, OtherDiagnosticsMethodsAreNotImplemented)
{
    install();
    // The host sends captureCurrent to the library and does not serve it itself. The other two
    // differ from real methods only in letter case.
    for (const char* method : {"captureCurrent", "WindowPresentationMode", "persistentdatamode"})
        EXPECT_TRUE(isUnhandled(channel, QString::fromLatin1(method))) << method;
}

TEST_F(HostChannelsTest, InstallingTwiceKeepsTheFirstInstallation)
{
    install({QStringLiteral("--e2e-accessibility-bridge")});
    EXPECT_EQ(call(channel, QStringLiteral("e2eAccessibilityMode")), engine::ChannelValue(true));

    // Called on the delegate directly, as install() has already done the first installation.
    delegate->installDiagnosticsHandler(messenger);
    delegate->installDiagnosticsHandler(messenger);

    // A second diagnostics channel would have installed the hooks anew.
    EXPECT_EQ(call(channel, QStringLiteral("e2eAccessibilityMode")), engine::ChannelValue(true));
    EXPECT_EQ(platform.accessibilityHooks->enableCount(), 1);
    EXPECT_EQ(delegate->windowPresentationMode(), MainWindowPresentation::Mode::controlledFixed);
}

TEST_F(HostChannelsTest, EveryChannelOfThisBuildIsServedAndNoneOnceTheHostIsGone)
{
    install();
    // One method for each channel, enough to tell whether a handler is registered there.
    const std::pair<QString, QString> probes[] = {
        {QStringLiteral("kelmora/diagnostics"), QStringLiteral("windowPresentationMode")},
        {QStringLiteral("kelmora/audio_permissions"), QStringLiteral("microphonePermissionStatus")},
        {QStringLiteral("kelmora/device_identifier"), QStringLiteral("deviceIdentifierHash")},
        {QStringLiteral("kelmora/app_version"), QStringLiteral("appVersion")},
        {QStringLiteral("kelmora/ui_language"), QStringLiteral("systemLanguages")},
    };
    for (const auto& [name, method] : probes) {
        // Only a missing handler is a failure here. A channel that answers with an error still has
        // its handler, and the answers themselves are checked elsewhere.
        try {
            call(name, method);
        } catch (const engine::ChannelError&) {
            // answered with an error: served all the same
        } catch (const engine::MissingChannelHandler&) {
            ADD_FAILURE() << name.toStdString() << " has no handler";
        }
    }

    // The messenger outlives the delegate and is called again below, so the handlers have to be
    // removed together with the delegate; one left behind would run on a destroyed host.
    delegate.reset();
    for (const auto& [name, method] : probes)
        EXPECT_TRUE(isUnhandled(name, method)) << name.toStdString();
}

} // namespace
} // namespace kelmora::host
