#pragma once

#include "engine/channel_names.h"
#include "engine/host_method_channel.h"
#include "host/platform/platform_identifier/platform_identifier_source.h"

#include <memory>

namespace kelmora::host {

// Serves kelmora/device_identifier: a stable, pseudonymous identifier of this machine, the
// salted SHA-256 of its platform identifier, which the library sends to the tutoring service.
class DeviceIdentifierBridge {
public:
    static constexpr channels::Name channelName = channels::device_identifier::channel;
    static inline const QString salt = QStringLiteral("kelmora-home.anchors-ns.v7");
    static inline const QString unavailableCode = QStringLiteral("device_identifier_unavailable");
    static inline const QString unavailableMessage
        = QStringLiteral("Nie udało się odczytać identyfikatora urządzenia.");

    DeviceIdentifierBridge(engine::Messenger& messenger, std::shared_ptr<platform::PlatformIdentifierSource> source);

    // 64 lowercase hexadecimal digits: SHA-256 over the UTF-8 of salt, ":" and the identifier,
    // letter case and all.
    static QString hash(const QString& platformIdentifier, const QString& salt);

private:
    std::shared_ptr<platform::PlatformIdentifierSource> source_;
    engine::HostMethodChannel channel_;
};

} // namespace kelmora::host
