/*
 * Runs the device identifier adapter against a fake host that shares its messenger. Each test
 * scripts one answer for the same channel and method, runs the adapter's coroutine and checks the
 * hash or the type of failure. Null, text of the wrong form and host errors count as an
 * unavailable identifier, while a list counts as a format error.
 */
#include "app/channels/host_device_identifier_adapter.h"
#include "engine/messenger.h"
#include "tests/app/channels/host_answer_cases.h"
#include "tests/support/failure_of.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

const QString channel = QStringLiteral("kelmora/device_identifier");
const QString method = QStringLiteral("deviceIdentifierHash");
const QString hash = QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");

class DeviceIdentifierTest : public ::testing::Test {
protected:
    // The host and the adapter are both built on the messenger, so it has to be declared before
    // them.
    engine::Messenger messenger;
    FakeHost host{messenger};
    HostDeviceIdentifierAdapter adapter{messenger};
};

TEST_F(DeviceIdentifierTest, AnswersTheHash)
{
    host.answer(channel, method, hash);
    EXPECT_EQ(runCoroutine(adapter.deviceIdentifierHash()), hash);
}

class DeviceIdentifierRejectionTest : public DeviceIdentifierTest,
                                      public ::testing::WithParamInterface<HostAnswerCase> { };

TEST_P(DeviceIdentifierRejectionTest, IsUnavailable)
{
    GetParam().script(host, channel, method);
    EXPECT_TRUE(failureOf<DeviceIdentifierUnavailable>(adapter.deviceIdentifierHash()));
}

// The valid hash has 64 lower-case hexadecimal digits, and each text case breaks one property:
// left(63) is a digit short, while swapping a for g keeps the length at 64. The line feed case
// catches a pattern whose end anchor also matches before a final line feed. Tests are named by
// index because the labels contain spaces.
INSTANTIATE_TEST_SUITE_P(Answers, DeviceIdentifierRejectionTest,
                         ::testing::Values(HostAnswerCase::value("upper case", hash.toUpper()),
                                           HostAnswerCase::value("63 digits", hash.left(63)),
                                           HostAnswerCase::value("65 digits", hash + u'0'),
                                           HostAnswerCase::value("trailing line feed", hash + u'\n'),
                                           HostAnswerCase::value("not hexadecimal", QString(hash).replace(u'a', u'g')),
                                           HostAnswerCase::value("null", engine::ChannelValue()),
                                           HostAnswerCase::error("host error", "device_identifier_unavailable"),
                                           HostAnswerCase::notImplemented(), HostAnswerCase::unserved()),
                         [](const auto& info) { return std::to_string(info.index); });

TEST_F(DeviceIdentifierTest, AnswerOfAnotherKindIsAFormatErrorThatDoesNotQuoteIt)
{
    // The list holds the valid hash, so an error message that printed the answer would expose it.
    host.answer(channel, method, engine::ChannelList{hash});
    const auto failure = failureOf<FormatError>(adapter.deviceIdentifierHash());
    ASSERT_TRUE(failure);
    EXPECT_FALSE(failure->text().contains(hash));
    EXPECT_EQ(failure->text(), QStringLiteral("Native device identifier hash must be text."));
}

} // namespace
} // namespace kelmora::test
