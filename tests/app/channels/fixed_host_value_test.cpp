/*
 * Checks, through the device identifier adapter, that a fixed host value is read once and then
 * kept. Calls made while a read is pending share it, and a good value answers later calls without
 * asking the host. A failed read is shared by its waiting callers too but is not kept, so the next
 * call asks again.
 */
#include "app/channels/fixed_host_value.h"
#include "app/channels/host_device_identifier_adapter.h"
#include "engine/messenger.h"
#include "tests/support/failure_of.h"
#include "tests/support/fake_host.h"
#include "tests/support/pending_events.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

const QString channel = QStringLiteral("kelmora/device_identifier");
const QString method = QStringLiteral("deviceIdentifierHash");
// An accepted identifier has 64 characters; the lower case matters, as the failing test below uses
// the same text in upper case.
const QString hash = QString(64, u'a');

class FixedHostValueTest : public ::testing::Test {
protected:
    qsizetype hostCalls() const { return host.methods(channel).size(); }

    engine::Messenger messenger;
    FakeHost host{messenger};
    HostDeviceIdentifierAdapter adapter{messenger};
};

TEST_F(FixedHostValueTest, CallersBeforeTheAnswerShareOneRead)
{
    host.answer(channel, method, hash);
    // Holding the reply keeps the first read open, so the second call arrives before there is a
    // value. QCoro tasks start when they are called, so both are under way here.
    host.hold(channel, method);
    QCoro::Task<QString> first = adapter.deviceIdentifierHash();
    QCoro::Task<QString> second = adapter.deviceIdentifierHash();
    runPendingEvents();
    host.release(channel, method);
    EXPECT_EQ(runCoroutine(std::move(first)), hash);
    EXPECT_EQ(runCoroutine(std::move(second)), hash);
    EXPECT_EQ(hostCalls(), 1);
}

TEST_F(FixedHostValueTest, ValueIsKeptForTheProcess)
{
    host.answer(channel, method, hash);
    EXPECT_EQ(runCoroutine(adapter.deviceIdentifierHash()), hash);
    // The host would now answer differently; getting the old value back proves that it was not
    // asked again.
    host.answer(channel, method, QString(64, u'b'));
    EXPECT_EQ(runCoroutine(adapter.deviceIdentifierHash()), hash);
    EXPECT_EQ(hostCalls(), 1);
}

TEST_F(FixedHostValueTest, FailedReadIsForgottenSoTheNextCallAsksAgain)
{
    host.answer(channel, method, hash.toUpper());
    host.hold(channel, method);
    QCoro::Task<QString> first = adapter.deviceIdentifierHash();
    QCoro::Task<QString> second = adapter.deviceIdentifierHash();
    runPendingEvents();
    host.release(channel, method);
    EXPECT_TRUE(failureOf<DeviceIdentifierUnavailable>(std::move(first)));
    EXPECT_TRUE(failureOf<DeviceIdentifierUnavailable>(std::move(second)));
    // Both callers failed on the same single read.
    EXPECT_EQ(hostCalls(), 1);

    host.answer(channel, method, hash);
    EXPECT_EQ(runCoroutine(adapter.deviceIdentifierHash()), hash);
    // One failed read and one good read.
    EXPECT_EQ(hostCalls(), 2);
}

TEST_F(FixedHostValueTest, FormatErrorIsForgottenToo)
{
    // A number is not text, which raises another exception type than a badly formed text, yet it
    // must not be kept either.
    host.answer(channel, method, 7);
    EXPECT_TRUE(failureOf<FormatError>(adapter.deviceIdentifierHash()));
    host.answer(channel, method, hash);
    EXPECT_EQ(runCoroutine(adapter.deviceIdentifierHash()), hash);
}

} // namespace
} // namespace kelmora::test
