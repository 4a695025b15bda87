/*
 * Checks how a launch becomes an automated one: by its switches, or by a recovery note that an
 * earlier restart left in the state file. The switches must name one known profile and at most one
 * gate, or no adapter is made. A recovery note is followed only if its time stamp is recent, and
 * the launch takes it out of the file either way, so it works at most once. A restart writes the
 * note, and a relaunch that fails removes it again.
 */
#include "host/audio_permissions/audio_permissions_bridge.h"
#include "host/e2e_setup_boundary/setup_e2e_boundary_adapter.h"
#include "host/e2e_setup_boundary/setup_e2e_profile.h"
#include "tests/host/e2e_setup_boundary/e2e_boundary_fixture.h"
#include "tests/support/wait_until.h"

namespace kelmora::host {
namespace {

using namespace kelmora::test;

TEST(SetupE2EProfileNames, EveryRawValueNamesItsProfileAndNothingElseDoes)
{
    // The cast turns an array index into an enumerator, so it holds only while the enumerators run
    // from zero without gaps, one for each raw value.
    for (std::size_t index = 0; index < setupE2EProfileRawValues.size(); ++index) {
        const auto profile = static_cast<SetupE2EProfile>(index);
        EXPECT_EQ(setupE2EProfileNamed(rawValueOf(profile)), profile) << index;
    }
    // The match is exact: neither a different case nor a trailing blank is forgiven.
    for (const char* text : {"", "Speech-empty", "speech-empty ", "speechEmpty"})
        EXPECT_EQ(setupE2EProfileNamed(QString::fromUtf8(text)), std::nullopt) << text;
}

struct ConstructionCase {
    QStringList switches;
    std::optional<SetupE2EProfile> profile;
    std::optional<QString> gate; // relative to the current folder
};

void PrintTo(const ConstructionCase& c, std::ostream* out)
{
    *out << "[" << c.switches.join(u' ').toStdString() << "]";
}

class SetupE2EBoundaryConstruction : public ::testing::TestWithParam<ConstructionCase> { };

TEST_P(SetupE2EBoundaryConstruction, TakesOneValidProfileAndAnAbsoluteGate)
{
    QTemporaryDir folder;
    const auto clock = std::make_shared<VirtualClock>();
    QStringList arguments = GetParam().switches;
    arguments.prepend(QStringLiteral("kelmora"));
    const auto adapter = SetupE2EBoundaryAdapter::fromCommandLine(
        CommandLine(arguments), SetupE2EDebugState(QDir(folder.path()).filePath("state.json"), clock), clock);
    // Refused switches give a null pointer, so the case ends here, before the checks that
    // dereference the adapter.
    if (!GetParam().profile) {
        EXPECT_EQ(adapter, nullptr);
        return;
    }
    ASSERT_NE(adapter, nullptr);
    EXPECT_EQ(adapter->profile(), *GetParam().profile);
    EXPECT_FALSE(adapter->isPermissionRecoveryRestart());
    if (GetParam().gate)
        EXPECT_EQ(adapter->gatePath(), QDir::current().absoluteFilePath(*GetParam().gate));
    else
        EXPECT_EQ(adapter->gatePath(), std::nullopt);
}

// Giving either switch twice voids the launch; neither the first nor the last value wins. An empty
// gate counts as no gate, but an empty profile gives no adapter. In the last case the gate comes
// before the profile, so their order is free, and run/gate is resolved against the current folder:
// from /work it becomes /work/run/gate.
INSTANTIATE_TEST_SUITE_P(
    Cases, SetupE2EBoundaryConstruction,
    ::testing::Values(
        ConstructionCase{{}, std::nullopt, std::nullopt},
        ConstructionCase{{"--e2e-setup-boundary="}, std::nullopt, std::nullopt},
        ConstructionCase{{"--e2e-setup-boundary=no-such-profile"}, std::nullopt, std::nullopt},
        ConstructionCase{
            {"--e2e-setup-boundary=speech-empty", "--e2e-setup-boundary=speech-mismatch"}, std::nullopt, std::nullopt},
        ConstructionCase{{"--e2e-setup-boundary=speech-empty", "--e2e-stt-gate=/a", "--e2e-stt-gate=/b"},
                         std::nullopt,
                         std::nullopt},
        ConstructionCase{{"--e2e-setup-boundary=speech-mismatch"}, SetupE2EProfile::speechMismatch, std::nullopt},
        ConstructionCase{
            {"--e2e-setup-boundary=speech-empty", "--e2e-stt-gate="}, SetupE2EProfile::speechEmpty, std::nullopt},
        ConstructionCase{{"--e2e-stt-gate=run/gate", "--e2e-setup-boundary=voice-catalog-extras"},
                         SetupE2EProfile::voiceCatalogExtras,
                         QStringLiteral("run/gate")}),
    [](const auto& info) { return std::to_string(info.index); });

class SetupE2EDebugStateTest : public E2EBoundaryTest {
protected:
    QString statePath() const { return file(SetupE2EDebugState::fileName); }
    // Counts back from the virtual clock, so the age seen by the launch is exact: 5 seconds before
    // 12:00:00 gives 11:59:55, written in UTC with milliseconds.
    QByteArray stamp(std::chrono::seconds age) const
    {
        return platform.clock->now().addSecs(-age.count()).toUTC().toString(Qt::ISODateWithMs).toUtf8();
    }
};

TEST_F(SetupE2EDebugStateTest, AFreshRecoveryRunsItsProfileWithEveryPermissionGrantedAndIsConsumed)
{
    writeFile(statePath(),
              R"({"audioPermissionRecoveryProfile": "microphone-permission-denied",)"
              R"( "audioPermissionRecoveryAccessibilityBridge": "true",)"
              R"( "audioPermissionRecoveryWrittenAt": ")"
                  + stamp(std::chrono::seconds(5)) + R"(", "other": "kept"})");
    installRun({});
    const QString permissions = channels::audio_permissions::channel;
    // Named by a switch, this profile refuses the microphone; after a recovery it grants it.
    EXPECT_EQ(call(permissions, channels::audio_permissions::ensureMicrophoneAuthorized), true);
    EXPECT_EQ(call(permissions, channels::audio_permissions::microphonePermissionStatus), "authorized");
    EXPECT_EQ(call(channels::diagnostics::channel, channels::diagnostics::e2eAccessibilityMode), true);
    // Only the recovery keys are taken out, and the file stays because another key is left in it.
    EXPECT_EQ(readJson(statePath()), (json::Json{{"other", "kept"}}));
}

TEST_F(SetupE2EDebugStateTest, AStaleOrUnstampedRecoveryIsRemovedAndTheLaunchStaysOrdinary)
{
    // Two hours is too old, and a missing stamp is treated the same way. The limit lies somewhere
    // between that and the 5 seconds accepted above.
    for (const QByteArray& stampMember :
         {QByteArray(R"(, "audioPermissionRecoveryWrittenAt": ")") + stamp(std::chrono::hours(2)) + "\"",
          QByteArray()}) {
        // Written before the install, because the launch reads and clears the note. With no other
        // key left, the whole file goes.
        writeFile(statePath(), R"({"audioPermissionRecoveryProfile": "speech-permission-denied")" + stampMember + "}");
        delegate.reset();
        installRun({});
        EXPECT_FALSE(QFile::exists(statePath()));
        // The production permissions bridge answers from the platform.
        platform.permissions->setStatus(platform::AudioPermission::speechRecognition,
                                        platform::PermissionStatus::authorized);
        EXPECT_EQ(
            call(channels::audio_permissions::channel, channels::audio_permissions::speechRecognitionPermissionStatus),
            "authorized");
    }
}

TEST_F(SetupE2EDebugStateTest, OnlyTheAccessibilityKeyGivesNoAdapterAndTheFileIsDeleted)
{
    // The mark alone names no profile, so it switches nothing on, yet it is still used up.
    writeFile(statePath(), R"({"audioPermissionRecoveryAccessibilityBridge": "true"})");
    installRun({});
    EXPECT_FALSE(QFile::exists(statePath()));
    EXPECT_EQ(call(channels::diagnostics::channel, channels::diagnostics::e2eAccessibilityMode), false);
}

TEST_F(SetupE2EDebugStateTest, RestartRecordsTheProfileAndMarkAndAFailedRelaunchForgetsThem)
{
    installProfile(QStringLiteral("speech-permission-denied"), {QStringLiteral("--e2e-accessibility-bridge")});
    EXPECT_EQ(call(channels::audio_permissions::channel, channels::audio_permissions::restartApplication),
              engine::ChannelValue{});
    const std::optional<json::Json> state = readJson(statePath());
    ASSERT_TRUE(state);
    // The mark is stored as the text "true" and not as a boolean, the same form that the recovery
    // tests above feed in.
    EXPECT_EQ(state->at("audioPermissionRecoveryProfile"), "speech-permission-denied");
    EXPECT_EQ(state->at("audioPermissionRecoveryAccessibilityBridge"), "true");
    EXPECT_EQ(platform.restarter->relaunches(), std::vector<bool>{true});
    EXPECT_EQ(platform.restarter->terminateCount(), 1);

    // Clears what the first restart left, so that the last check speaks only of the failed one.
    QFile::remove(statePath());
    platform.restarter->setFailure(QStringLiteral("no launcher"));
    const engine::ChannelError error
        = callError(channels::audio_permissions::channel, channels::audio_permissions::restartApplication);
    EXPECT_EQ(error.code(), AudioPermissionsBridge::restartUnavailableCode);
    // Polled, because the removal need not be finished when the error arrives.
    ASSERT_TRUE(waitUntil([&] { return !QFile::exists(statePath()); }));
}

} // namespace
} // namespace kelmora::host
