/*
 * Calls the audio permissions channel by its wire names, as the library does, on a host whose
 * platform is scripted. Each test first sets what the platform will report, then compares the
 * channel's answer or error, then looks at what the platform was asked to do: prompts shown, panes
 * opened, restarts and terminations. Reading a status must leave no prompt behind, while ensuring
 * an undecided permission stays unanswered until the prompt is. The settings and restart methods
 * share the fixture but no state with the permission methods.
 */
#include "host/audio_permissions/audio_permissions_bridge.h"
#include "tests/support/host_channels_fixture.h"
#include "tests/support/pending_events.h"

namespace kelmora::host {
namespace {

using namespace kelmora::test;

using platform::AudioPermission;
using platform::PermissionStatus;
using platform::SettingsPane;

const QString channel = AudioPermissionsBridge::channelName;

// A status value the platform might add later.
const auto unlistedStatus = static_cast<PermissionStatus>(42);

// Ties a permission to its two wire names, so that the tables below run unchanged for each
// permission. A new permission needs a row in permissionMethods to be covered.
struct PermissionMethods {
    AudioPermission permission;
    const char* statusMethod;
    const char* ensureMethod;
};

const PermissionMethods permissionMethods[] = {
    {AudioPermission::microphone, "microphonePermissionStatus", "ensureMicrophoneAuthorized"},
    {AudioPermission::speechRecognition, "speechRecognitionPermissionStatus", "ensureSpeechRecognitionAuthorized"},
};

class AudioPermissionsBridgeTest : public HostChannelsTest {
protected:
    void SetUp() override { install(); }
};

TEST_F(AudioPermissionsBridgeTest, StatusesAreAnsweredWithoutEverPrompting)
{
    // The wire text equals the status name for the four listed values. The value 42 matches none
    // of them and must come out as "restricted", so an unknown status is never reported as
    // granted.
    const std::pair<PermissionStatus, const char*> table[] = {
        {PermissionStatus::notDetermined, "notDetermined"},
        {PermissionStatus::restricted, "restricted"},
        {PermissionStatus::denied, "denied"},
        {PermissionStatus::authorized, "authorized"},
        {unlistedStatus, "restricted"},
    };
    for (const auto& methods : permissionMethods) {
        for (const auto& [status, wire] : table) {
            platform.permissions->setStatus(methods.permission, status);
            // The argument map is meaningless to a status method and must not change the answer.
            EXPECT_EQ(call(channel, QString::fromLatin1(methods.statusMethod), engine::ChannelValue{{"ignored", 1}}),
                      engine::ChannelValue(wire))
                << methods.statusMethod;
        }
        // Counted after the whole table, notDetermined included, so a status query that prompts in
        // a single case is noticed here.
        EXPECT_EQ(platform.permissions->promptCount(methods.permission), 0);
    }
}

TEST_F(AudioPermissionsBridgeTest, EnsuringADecidedPermissionAnswersAtOnceWithoutPrompting)
{
    // notDetermined is left out because it is the status that does prompt; the next test covers
    // it. Here the unlisted value must count as not granted.
    const std::pair<PermissionStatus, bool> table[] = {
        {PermissionStatus::authorized, true},
        {PermissionStatus::denied, false},
        {PermissionStatus::restricted, false},
        {unlistedStatus, false},
    };
    for (const auto& methods : permissionMethods) {
        for (const auto& [status, granted] : table) {
            platform.permissions->setStatus(methods.permission, status);
            EXPECT_EQ(call(channel, QString::fromLatin1(methods.ensureMethod)), engine::ChannelValue(granted))
                << methods.ensureMethod;
        }
        EXPECT_EQ(platform.permissions->promptCount(methods.permission), 0);
    }
}

TEST_F(AudioPermissionsBridgeTest, EnsuringAnUndecidedPermissionAnswersOnlyAfterTheLearnersChoice)
{
    const std::pair<PermissionStatus, bool> choices[] = {
        {PermissionStatus::authorized, true},
        {PermissionStatus::denied, false},
        {PermissionStatus::restricted, false},
    };
    for (const auto& methods : permissionMethods) {
        for (const auto& [choice, granted] : choices) {
            // Back to undecided for every round, since the choice of the round before would
            // otherwise be answered at once and no prompt would appear.
            platform.permissions->setStatus(methods.permission, PermissionStatus::notDetermined);
            auto answer = invoke(channel, QString::fromLatin1(methods.ensureMethod));
            // Lets the call run as far as it can, so that an answer given too early would already
            // be ready at the check below.
            runPendingEvents();
            // Exactly one prompt also shows that the prompt of the previous round is no longer
            // pending.
            ASSERT_EQ(platform.permissions->pendingPromptCount(methods.permission), 1);
            ASSERT_FALSE(answer.isReady()) << "answered before the learner chose";

            platform.permissions->answerPrompts(methods.permission, choice);
            // The wire answer is only true or false: denied and restricted both arrive as false,
            // and the learner's exact choice is not passed on.
            EXPECT_EQ(runCoroutine(std::move(answer)), engine::ChannelValue(granted)) << methods.ensureMethod;
        }
    }
}

TEST_F(AudioPermissionsBridgeTest, EachSettingsMethodOpensItsPane)
{
    const std::pair<const char*, SettingsPane> table[] = {
        {"openMicrophoneSettings", SettingsPane::microphonePrivacy},
        {"openSpeechRecognitionSettings", SettingsPane::speechRecognitionPrivacy},
        {"openDictationSettings", SettingsPane::dictation},
        {"openSoundInputSettings", SettingsPane::soundInput},
    };
    std::vector<SettingsPane> expected;
    for (const auto& [method, pane] : table) {
        EXPECT_EQ(call(channel, QString::fromLatin1(method)), engine::ChannelValue()) << method;
        expected.push_back(pane);
    }
    // Compares the full list in call order, so a pane opened twice, skipped or swapped with
    // another fails as well.
    EXPECT_EQ(platform.settingsPanes->opened(), expected);
}

TEST_F(AudioPermissionsBridgeTest, APaneThatCannotBeOpenedAnswersTheErrorCodeAlone)
{
    platform.settingsPanes->setUnavailable(SettingsPane::dictation);
    const engine::ChannelError error = callError(channel, QStringLiteral("openDictationSettings"));
    // Built from the code without a message, unlike the failed restart below, which carries the
    // platform's text.
    EXPECT_EQ(error, engine::ChannelError(QStringLiteral("audio_permission_settings_unavailable")));
    EXPECT_TRUE(platform.settingsPanes->opened().empty());
}

TEST_F(AudioPermissionsBridgeTest, ARestartStartsANewActivatedInstanceThenEndsThisOne)
{
    EXPECT_EQ(call(channel, QStringLiteral("restartApplication")), engine::ChannelValue());
    // One entry for each relaunch: a single true means one new instance, asked for as activated.
    EXPECT_EQ(platform.restarter->relaunches(), std::vector<bool>{true});
    EXPECT_EQ(platform.restarter->terminateCount(), 1);
}

TEST_F(AudioPermissionsBridgeTest, AFailedRestartAnswersThePlatformsDescriptionAndKeepsRunning)
{
    platform.restarter->setFailure(QStringLiteral("No such file or directory"));
    const engine::ChannelError error = callError(channel, QStringLiteral("restartApplication"));
    EXPECT_EQ(error,
              engine::ChannelError(QStringLiteral("application_restart_unavailable"),
                                   QStringLiteral("No such file or directory")));
    // The relaunch has to be known to have succeeded before this instance ends; otherwise a
    // failure would leave the learner without a running program.
    EXPECT_EQ(platform.restarter->terminateCount(), 0);
}

TEST_F(AudioPermissionsBridgeTest, UnknownOrMisspeltMethodsAreNotImplemented)
{
    // Names are matched exactly: a different letter case, a trailing space and an empty name are
    // each left unhandled instead of reaching the nearest method.
    for (const char* method : {"requestMicrophone", "microphonepermissionstatus", "openMicrophoneSettings ", ""})
        EXPECT_TRUE(isUnhandled(channel, QString::fromLatin1(method))) << method;
}

} // namespace
} // namespace kelmora::host
