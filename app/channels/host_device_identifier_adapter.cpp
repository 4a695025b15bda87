#include "app/channels/host_device_identifier_adapter.h"

#include "base/ecma_regex.h"

namespace kelmora {

HostDeviceIdentifierAdapter::HostDeviceIdentifierAdapter(engine::Messenger& messenger)
    : hash_(
        messenger, QStringLiteral("kelmora/device_identifier"), QStringLiteral("deviceIdentifierHash"),
        ecmaRegex(u"^[0-9a-f]{64}$"), [] { return std::make_exception_ptr(DeviceIdentifierUnavailable()); },
        QStringLiteral("Native device identifier hash must be text."))
{
}

QCoro::Task<QString> HostDeviceIdentifierAdapter::deviceIdentifierHash()
{
    return hash_.read();
}

} // namespace kelmora
