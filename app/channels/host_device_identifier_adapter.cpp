/*
 * Reads the hash through a FixedHostValue that accepts exactly 64 lowercase hexadecimal digits, so
 * 63 digits, or 64 with one uppercase "A", count as unavailable.
 */
#include "app/channels/host_device_identifier_adapter.h"

#include "base/ecma_regex.h"
#include "engine/channel_names.h"

namespace kelmora {

HostDeviceIdentifierAdapter::HostDeviceIdentifierAdapter(engine::Messenger& messenger)
    : hash_(
        messenger, channels::device_identifier::channel, channels::device_identifier::deviceIdentifierHash,
        ecmaRegex(u"^[0-9a-f]{64}$"), [] { return std::make_exception_ptr(DeviceIdentifierUnavailable()); },
        QStringLiteral("Native device identifier hash must be text."))
{
}

QCoro::Task<QString> HostDeviceIdentifierAdapter::deviceIdentifierHash()
{
    return hash_.read();
}

} // namespace kelmora
