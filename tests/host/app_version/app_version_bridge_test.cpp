/*
 * Sets version and build values on the scripted platform and checks what the app version channel
 * answers for each pair. A further test reads the values compiled into the build, without going
 * through a channel.
 */
#include "host/app_version/app_version_bridge.h"
#include "host/platform/application_info/build_application_info.h"
#include "tests/support/host_channels_fixture.h"

#include <optional>

namespace kelmora::host {
namespace {

class AppVersionBridgeTest : public HostChannelsTest {
protected:
    // The channels must be installed before a test makes its first call.
    void SetUp() override { install(); }
    const QString channel = AppVersionBridge::channelName;
};

TEST_F(AppVersionBridgeTest, AnswersVersionPlusBuildOrThePolishMessage)
{
    struct Row {
        std::optional<QString> version;
        std::optional<QString> build;
        std::optional<QString> answer;
    };
    // Parts are joined with a plus sign exactly as given, spaces included. An empty string and an
    // absent value are separate inputs, yet either one in either place leads to the same error.
    const Row rows[] = {
        {QStringLiteral("1.2.0"), QStringLiteral("15"), QStringLiteral("1.2.0+15")},
        {QStringLiteral(" 1.2 "), QStringLiteral("beta 3"), QStringLiteral(" 1.2 +beta 3")},
        {QStringLiteral("1.2.0"), QString(), std::nullopt},
        {QString(), QStringLiteral("15"), std::nullopt},
        {QStringLiteral("1.2.0"), std::nullopt, std::nullopt},
        {std::nullopt, QStringLiteral("15"), std::nullopt},
    };
    for (const Row& row : rows) {
        platform.applicationInfo->setShortVersion(row.version);
        platform.applicationInfo->setBuildVersion(row.build);
        if (row.answer)
            EXPECT_EQ(call(channel, QStringLiteral("appVersion")), engine::ChannelValue(*row.answer));
        else
            EXPECT_EQ(callError(channel, QStringLiteral("appVersion")),
                      engine::ChannelError(QStringLiteral("app_version_unavailable"),
                                           QStringLiteral("Nie udało się odczytać wersji aplikacji.")));
    }
    // Another method name on the channel must be reported as unhandled, not answered with the
    // version or its error.
    EXPECT_TRUE(isUnhandled(channel, QStringLiteral("buildNumber")));
}

TEST(BuildApplicationInfoTest, ReportsTheVersionAndBuildNumberOfTheBuild)
{
    EXPECT_EQ(AppVersionBridge::version(platform::BuildApplicationInfo()),
              QStringLiteral(KELMORA_VERSION) + u'+' + QStringLiteral(KELMORA_BUILD_NUMBER));
}

} // namespace
} // namespace kelmora::host
