#pragma once

#include "app/channels/contracts/device_identifier_source.h"
#include "app/channels/fixed_host_value.h"
#include "base/errors.h"

namespace kelmora {

// The host could not tell the device identifier hash.
class DeviceIdentifierUnavailable : public Error {
public:
    DeviceIdentifierUnavailable()
        : Error(QStringLiteral("DeviceIdentifierUnavailable"))
    {
    }
};

// The device identifier hash over kelmora/device_identifier; read once. Its failures never
// carry the host's answer, so the hash stays out of logs and journals.
class HostDeviceIdentifierAdapter : public DeviceIdentifierSource {
public:
    explicit HostDeviceIdentifierAdapter(engine::Messenger& messenger);

    // Fails with DeviceIdentifierUnavailable, or a FormatError for an answer that is no text.
    QCoro::Task<QString> deviceIdentifierHash() override;

private:
    FixedHostValue hash_;
};

} // namespace kelmora
