/*
 * Checks that the audio permissions adapter calls the right host method for each operation and
 * translates the answers. Statuses arrive as words and authorisations as booleans, while the
 * settings and restart operations return nothing. A host error becomes an
 * ExternalCapabilityFailure with the host's code and a cause. An answer that cannot be used gets a
 * code of the library's own, and a missing handler stays unmapped.
 */
#include "app/channels/contracts/external_capability_failure.h"
#include "app/channels/host_audio_permissions_adapter.h"
#include "engine/messenger.h"
#include "tests/app/channels/host_answer_cases.h"
#include "tests/support/failure_of.h"
#include "tests/support/fake_host.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

using engine::ChannelValue;

const QString channel = QStringLiteral("kelmora/audio_permissions");

class HostAudioPermissionsAdapterTest : public ::testing::Test {
protected:
    QString failureCode(QCoro::Task<AudioPermissionStatus> task)
    {
        const auto failure = failureOf<ExternalCapabilityFailure>(std::move(task));
        // An empty text means that no such failure was raised, so a comparison with an expected
        // code fails instead of reading an absent value.
        return failure ? failure->code() : QString();
    }

    engine::Messenger messenger;
    FakeHost host{messenger};
    HostAudioPermissionsAdapter adapter{messenger};
};

TEST_F(HostAudioPermissionsAdapterTest, StatusesAreTheHostsWords)
{
    // Each method is given another status than the other, so that asking the wrong one shows.
    const auto statuses = enumMembers<AudioPermissionStatus>();
    for (std::size_t index = 0; index < statuses.size(); ++index) {
        const AudioPermissionStatus microphone = statuses[index];
        // The remainder pairs the last status with the first one: with four statuses, index 3
        // would take index 0.
        const AudioPermissionStatus speech = statuses[(index + 1) % statuses.size()];
        host.answer(channel, QStringLiteral("microphonePermissionStatus"), memberName(microphone));
        host.answer(channel, QStringLiteral("speechRecognitionPermissionStatus"), memberName(speech));
        EXPECT_EQ(runCoroutine(adapter.microphoneStatus()), microphone);
        EXPECT_EQ(runCoroutine(adapter.speechRecognitionStatus()), speech);
    }
}

TEST_F(HostAudioPermissionsAdapterTest, AnUnknownOrMissingStatusIsTheLibrarysOwnFailure)
{
    // No value, an unknown word and a value of the wrong type all end in the same code.
    for (const ChannelValue& answer : {ChannelValue(), ChannelValue("granted"), ChannelValue(true)}) {
        host.answer(channel, QStringLiteral("microphonePermissionStatus"), answer);
        EXPECT_EQ(failureCode(adapter.microphoneStatus()), QStringLiteral("audio_permission_status_missing"));
    }
    // An error from the host keeps its own code and is not replaced by the library's one for a
    // missing status.
    host.answerError(channel, QStringLiteral("speechRecognitionPermissionStatus"), QStringLiteral("x_failed"));
    EXPECT_EQ(failureCode(adapter.speechRecognitionStatus()), QStringLiteral("x_failed"));
}

TEST_F(HostAudioPermissionsAdapterTest, AuthorisationAnswersABooleanOrFails)
{
    host.answer(channel, QStringLiteral("ensureMicrophoneAuthorized"), true);
    // A refusal is an ordinary false answer and not a failure.
    host.answer(channel, QStringLiteral("ensureSpeechRecognitionAuthorized"), false);
    EXPECT_TRUE(runCoroutine(adapter.ensureMicrophoneAuthorized()));
    EXPECT_FALSE(runCoroutine(adapter.ensureSpeechRecognitionAuthorized()));

    // Replaces the earlier true with an answer that has no value. Reading that as false would make
    // a broken host look like a refusal by the user.
    host.answer(channel, QStringLiteral("ensureMicrophoneAuthorized"));
    const auto failure = failureOf<ExternalCapabilityFailure>(adapter.ensureMicrophoneAuthorized());
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->code(), QStringLiteral("audio_permission_result_missing"));
    // The host reported no error here, so there is none to give as the cause.
    EXPECT_FALSE(failure->cause());
}

TEST_F(HostAudioPermissionsAdapterTest, PanesAndRestartCallTheirMethodAndMapHostErrors)
{
    // The table holds functions and not tasks because each operation is run twice, once for
    // success and once for the error, and each run needs a new task.
    const QList<std::pair<QString, std::function<QCoro::Task<void>()>>> operations{
        {QStringLiteral("openMicrophoneSettings"), [this] { return adapter.openMicrophoneSettings(); }},
        {QStringLiteral("openSpeechRecognitionSettings"), [this] { return adapter.openSpeechRecognitionSettings(); }},
        {QStringLiteral("openDictationSettings"), [this] { return adapter.openDictationSettings(); }},
        {QStringLiteral("openSoundInputSettings"), [this] { return adapter.openSoundInputSettings(); }},
        {QStringLiteral("restartApplication"), [this] { return adapter.restartApplication(); }},
    };
    for (const auto& [method, operation] : operations) {
        host.answer(channel, method);
        host.clearCalls();
        runCoroutine(operation());
        // Exactly one call, to the named method and without arguments, so an operation wired to
        // another pane's method would fail.
        EXPECT_EQ(host.calls(), (QList<FakeHost::Call>{{channel, method, {}}}));

        host.answerError(channel, method, QStringLiteral("audio_permission_settings_unavailable"));
        const auto failure = failureOf<ExternalCapabilityFailure>(operation());
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->code(), QStringLiteral("audio_permission_settings_unavailable"));
        // Unlike the missing result above, this failure began as a host error, which is kept.
        EXPECT_TRUE(failure->cause());
    }
}

TEST_F(HostAudioPermissionsAdapterTest, AChannelWithoutHandlerIsNotMapped)
{
    // The test scripts no answer, so nobody serves the channel, and the exception must not turn
    // into a missing status.
    EXPECT_TRUE(failureOf<engine::MissingChannelHandler>(adapter.microphoneStatus()));
}

} // namespace
} // namespace kelmora::test
