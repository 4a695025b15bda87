/*
 * Turns the platform's identifier into a salted hash on request. The handler starts a detached
 * coroutine that holds the source and the reply, so a slow read neither blocks the call nor
 * depends on the bridge still existing.
 */
#include "host/device_identifier/device_identifier_bridge.h"

#include "base/detached_task.h"

#include <QCryptographicHash>

namespace kelmora::host {

namespace {

QCoro::Task<> answerDeviceIdentifierHash(std::shared_ptr<platform::PlatformIdentifierSource> source,
                                         engine::MethodReply reply)
{
    const std::optional<QString> identifier = co_await source->readPlatformIdentifier();
    // An empty identifier counts as missing; hashed, it would give every such machine the same
    // value.
    if (identifier && !identifier->isEmpty())
        reply.success(DeviceIdentifierBridge::hash(*identifier, DeviceIdentifierBridge::salt));
    else
        reply.error(DeviceIdentifierBridge::unavailableCode, DeviceIdentifierBridge::unavailableMessage);
}

} // namespace

DeviceIdentifierBridge::DeviceIdentifierBridge(engine::Messenger& messenger,
                                               std::shared_ptr<platform::PlatformIdentifierSource> source)
    : source_(std::move(source))
    , channel_(messenger, channelName)
{
    channel_.setHandler([this](const engine::MethodCall& call, engine::MethodReply reply) {
        if (call.method == channels::device_identifier::deviceIdentifierHash)
            runDetached(answerDeviceIdentifierHash(source_, std::move(reply)),
                        QStringLiteral("device_identifier_bridge.deviceIdentifierHash"));
        else
            reply.notImplemented();
    });
}

QString DeviceIdentifierBridge::hash(const QString& platformIdentifier, const QString& salt)
{
    // For the identifier "AB-12" the input is the salt followed by ":AB-12". A change to the salt,
    // separator or encoding would give every machine a new hash.
    const QByteArray input = (salt + u':' + platformIdentifier).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(input, QCryptographicHash::Sha256).toHex());
}

} // namespace kelmora::host
