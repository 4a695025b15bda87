#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace kelmora::platform {

// The machine's own stable identifier, as the platform stores it.
class PlatformIdentifierSource {
public:
    virtual ~PlatformIdentifierSource() = default;

    // The identifier text unchanged (its own letters and letter case), or none when no
    // non-empty identifier can be read. Never fails.
    virtual QCoro::Task<std::optional<QString>> readPlatformIdentifier() = 0;
};

} // namespace kelmora::platform
