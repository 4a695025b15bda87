#include "host/app_version/app_version_bridge.h"

namespace kelmora::host {

AppVersionBridge::AppVersionBridge(engine::Messenger& messenger, std::shared_ptr<platform::ApplicationInfo> info)
    : info_(std::move(info))
    , channel_(messenger, channelName)
{
    channel_.setHandler([this](const engine::MethodCall& call, engine::MethodReply reply) {
        if (call.method != channels::app_version::appVersion) {
            reply.notImplemented();
            return;
        }
        if (const std::optional<QString> answer = version(*info_))
            reply.success(*answer);
        else
            reply.error(unavailableCode, unavailableMessage);
    });
}

std::optional<QString> AppVersionBridge::version(const platform::ApplicationInfo& info)
{
    const std::optional<QString> shortVersion = info.shortVersion();
    const std::optional<QString> build = info.buildVersion();
    if (!shortVersion || shortVersion->isEmpty() || !build || build->isEmpty())
        return std::nullopt;
    return *shortVersion + u'+' + *build;
}

} // namespace kelmora::host
