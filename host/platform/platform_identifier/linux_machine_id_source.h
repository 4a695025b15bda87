#pragma once

#include "host/platform/platform_identifier/platform_identifier_source.h"

#include <QStringList>

namespace kelmora::platform {

// The systemd machine id, read off the UI thread from the first of its files that holds one.
// The id is a secret of the machine: it is never logged.
class LinuxMachineIdSource final : public PlatformIdentifierSource {
public:
    // The files to try in order; the system's own unless a test names others.
    explicit LinuxMachineIdSource(QStringList paths
                                  = {QStringLiteral("/etc/machine-id"), QStringLiteral("/var/lib/dbus/machine-id")});

    QCoro::Task<std::optional<QString>> readPlatformIdentifier() override;

private:
    QStringList paths_;
};

} // namespace kelmora::platform
