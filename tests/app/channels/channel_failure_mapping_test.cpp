/*
 * Checks how invokeCapability turns a host's answer into a result or a failure, and how the
 * failure types present themselves. An error reply becomes an ExternalCapabilityFailure that
 * carries the host's code unchanged and keeps the channel error as its cause. A missing handler
 * passes through as its own type, and a successful answer is returned untouched. The last two
 * tests build failures directly, without a channel.
 */
#include "app/channels/channel_failure_mapping.h"
#include "engine/messenger.h"
#include "engine/method_channel.h"
#include "tests/support/failure_of.h"
#include "tests/support/fake_host.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

const QString channelName = QStringLiteral("kelmora/microphone");

class PlatformFailureMappingTest : public ::testing::Test {
protected:
    engine::Messenger messenger;
    FakeHost host{messenger};
    engine::MethodChannel channel{messenger, channelName};
};

TEST_F(PlatformFailureMappingTest, ChannelErrorBecomesAFailureWithItsCodeAndTheErrorAsCause)
{
    host.answerError(channelName, QStringLiteral("start"), QStringLiteral("audio_input_busy"),
                     QStringLiteral("Mikrofon jest zajęty."), engine::ChannelValue{{"domain", "lease"}});
    const auto failure = failureOf<ExternalCapabilityFailure>(invokeCapability(channel, QStringLiteral("start")));
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->hasCode(QStringLiteral("audio_input_busy")));
    // Codes are compared whole, so a mere prefix of audio_input_busy does not match.
    EXPECT_FALSE(failure->hasCode(QStringLiteral("audio_input")));
    EXPECT_EQ(failure->text(), QStringLiteral("ExternalCapabilityFailure(audio_input_busy)"));
    ASSERT_TRUE(failure->cause());
    // The host's message and details are reached through the cause; the failure's own text shows
    // just the code.
    EXPECT_EQ(failure->cause()->message(), QStringLiteral("Mikrofon jest zajęty."));
    EXPECT_EQ(failure->cause()->details(), (engine::ChannelValue{{"domain", "lease"}}));
}

TEST_F(PlatformFailureMappingTest, KeepsTheHostCodeAsItIs)
{
    // The code holds dots, mixed case and a number, so shortening or normalising it would show
    // here.
    host.answerError(channelName, QStringLiteral("start"),
                     QStringLiteral("speech_native_error.kAFAssistantErrorDomain.1110"));
    const auto failure = failureOf<ExternalCapabilityFailure>(invokeCapability(channel, QStringLiteral("start")));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->code(), QStringLiteral("speech_native_error.kAFAssistantErrorDomain.1110"));
}

TEST_F(PlatformFailureMappingTest, MissingHandlerIsNotMapped)
{
    host.answerNotImplemented(channelName, QStringLiteral("start"));
    EXPECT_TRUE(failureOf<engine::MissingChannelHandler>(invokeCapability(channel, QStringLiteral("start"))));

    // Two ways to have no handler must look the same to the caller: a host that answers not
    // implemented, and a channel that nobody serves.
    engine::MethodChannel unserved(messenger, QStringLiteral("kelmora/nobody"));
    EXPECT_TRUE(failureOf<engine::MissingChannelHandler>(invokeCapability(unserved, QStringLiteral("start"))));
}

TEST_F(PlatformFailureMappingTest, AnswerPassesThrough)
{
    host.answer(channelName, QStringLiteral("start"), engine::ChannelValue{{"level", 0.5}});
    EXPECT_EQ(runCoroutine(invokeCapability(channel, QStringLiteral("start"))), (engine::ChannelValue{{"level", 0.5}}));
}

TEST(ExternalCapabilityFailureTest, LibraryMadeFailuresHaveNoCause)
{
    // No channel error stands behind a failure the library raises itself, so callers must check
    // the cause before they read it.
    const ExternalCapabilityFailure failure(LibraryFailureCode::systemVoiceCatalogInvalid);
    EXPECT_FALSE(failure.cause());
    EXPECT_EQ(failure.text(), QStringLiteral("ExternalCapabilityFailure(system_voice_catalog_invalid)"));
}

TEST(ExternalCapabilityFailureTest, SubtypesShareTheTextForm)
{
    // The stage is appended to the timeout code after a dot, and the text form keeps the base
    // type's name.
    const SpeechRecognitionTimeout timeout(QStringLiteral("recognizer_start"), std::chrono::seconds(6));
    EXPECT_EQ(timeout.code(), QStringLiteral("speech_recognition_timeout.recognizer_start"));
    EXPECT_EQ(timeout.text(), QStringLiteral("ExternalCapabilityFailure(speech_recognition_timeout.recognizer_start)"));
    EXPECT_EQ(timeout.waited(), std::chrono::seconds(6));

    // The failure itself is attempt 2, and the record list holds the earlier attempt 1 with its
    // own code. The text form shows the last code only.
    const SpeechRecognitionAttemptFailure attempt(
        engine::ChannelError(QStringLiteral("speech_native_error.kAFAssistantErrorDomain.1107")), 2,
        {SpeechRecognitionAttemptRecord{1, QStringLiteral("speech_native_error.kAFAssistantErrorDomain.203")}});
    EXPECT_EQ(attempt.text(),
              QStringLiteral("ExternalCapabilityFailure(speech_native_error.kAFAssistantErrorDomain.1107)"));
    EXPECT_EQ(attempt.attempt(), 2);
    ASSERT_TRUE(attempt.cause());
    EXPECT_EQ(attempt.retryAttempts().size(), 1);
}

} // namespace
} // namespace kelmora::test
