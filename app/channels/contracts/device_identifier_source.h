#pragma once

#include <QCoro/QCoroTask>
#include <QString>

namespace kelmora {

// Identifies this device to the tutoring service.
class DeviceIdentifierSource {
public:
    virtual ~DeviceIdentifierSource() = default;
    // 64 lowercase hexadecimal digits, the same on every call on one machine.
    virtual QCoro::Task<QString> deviceIdentifierHash() = 0;
};

} // namespace kelmora
