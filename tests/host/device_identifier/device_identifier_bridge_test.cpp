/*
 * Checks the device identifier channel in two layers: the salted hash on its own against fixed
 * digests, then the bridge that reads the platform's identifier and answers with that hash. The
 * raw identifier is not what the library receives. A missing identifier becomes an error and not
 * the hash of an empty text.
 */
#include "host/device_identifier/device_identifier_bridge.h"
#include "tests/support/host_channels_fixture.h"

#include <QRegularExpression>

namespace kelmora::host {
namespace {

// The digests are written out so that a change to the salt, to the text encoding or to the way
// both are joined shows up here; any of these would give every device a new hash.
TEST(DeviceIdentifierHashTest, IsTheSaltedSha256InLowercaseHex)
{
    const QString salt = DeviceIdentifierBridge::salt;
    EXPECT_EQ(salt, QStringLiteral("kelmora-home.anchors-ns.v7"));
    EXPECT_EQ(DeviceIdentifierBridge::hash(QStringLiteral("0123456789abcdef0123456789abcdef"), salt),
              QStringLiteral("0ba55a13193bb8f92a68ce4935aaa78847f0cdb9459546d4a219101aa9f99472"));
    EXPECT_EQ(DeviceIdentifierBridge::hash(QStringLiteral("12345678-9ABC-DEF0-1234-56789ABCDEF0"), salt),
              QStringLiteral("343fc326d53f1de6bef1ba70eb38d921f6a9bc903703ac6532f0c9ac33bdc211"));
    // Hashed as UTF-8.
    EXPECT_EQ(DeviceIdentifierBridge::hash(QStringLiteral("Zażółć"), salt),
              QStringLiteral("92170ce6049b057ec6babef65a59432055430da4d3e477b48a4ee0cc75d79df4"));
}

class DeviceIdentifierBridgeTest : public HostChannelsTest {
protected:
    void SetUp() override { install(); }
    const QString channel = DeviceIdentifierBridge::channelName;
};

TEST_F(DeviceIdentifierBridgeTest, AnswersTheSameHashOnEveryCallAndKeepsTheLetterCase)
{
    platform.identifier->setIdentifier(QStringLiteral("12345678-9ABC-DEF0-1234-56789ABCDEF0"));
    const engine::ChannelValue first = call(channel, QStringLiteral("deviceIdentifierHash"));
    EXPECT_EQ(first, engine::ChannelValue("343fc326d53f1de6bef1ba70eb38d921f6a9bc903703ac6532f0c9ac33bdc211"));
    EXPECT_EQ(call(channel, QStringLiteral("deviceIdentifierHash"), engine::ChannelValue{{"ignored", true}}), first);

    // The same identifier in lower case must hash differently, so nothing may normalise it first.
    // It is set after two answers, which also shows that the first hash is not kept and reused.
    platform.identifier->setIdentifier(QStringLiteral("12345678-9abc-def0-1234-56789abcdef0"));
    const engine::ChannelValue lower = call(channel, QStringLiteral("deviceIdentifierHash"));
    EXPECT_NE(lower, first);
    // SHA-256 gives 32 bytes, hence 64 hex digits.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(lower.toString()).hasMatch());
}

TEST_F(DeviceIdentifierBridgeTest, NoIdentifierAnswersThePolishMessage)
{
    // An identifier that is absent and one that is present but empty are treated alike.
    for (const std::optional<QString>& identifier : {std::optional<QString>(), std::optional<QString>(QString())}) {
        platform.identifier->setIdentifier(identifier);
        EXPECT_EQ(callError(channel, QStringLiteral("deviceIdentifierHash")),
                  engine::ChannelError(QStringLiteral("device_identifier_unavailable"),
                                       QStringLiteral("Nie udało się odczytać identyfikatora urządzenia.")));
    }
}

TEST_F(DeviceIdentifierBridgeTest, OtherMethodsAreNotImplemented)
{
    EXPECT_TRUE(isUnhandled(channel, QStringLiteral("deviceIdentifier")));
    // A name that nearly matches must not even cause the identifier to be read.
    EXPECT_EQ(platform.identifier->readCount(), 0);
}

} // namespace
} // namespace kelmora::host
