#pragma once

#include "engine/channel_names.h"
#include "engine/host_method_channel.h"
#include "host/platform/application_info/application_info.h"

#include <memory>

namespace kelmora::host {

// Serves kelmora/app_version: the application's version and build number.
class AppVersionBridge {
public:
    static constexpr channels::Name channelName = channels::app_version::channel;
    static inline const QString unavailableCode = QStringLiteral("app_version_unavailable");
    static inline const QString unavailableMessage = QStringLiteral("Nie udało się odczytać wersji aplikacji.");

    AppVersionBridge(engine::Messenger& messenger, std::shared_ptr<platform::ApplicationInfo> info);

    // The short version, "+" and the build number, unchanged; none when either is missing or empty.
    static std::optional<QString> version(const platform::ApplicationInfo& info);

private:
    std::shared_ptr<platform::ApplicationInfo> info_;
    engine::HostMethodChannel channel_;
};

} // namespace kelmora::host
