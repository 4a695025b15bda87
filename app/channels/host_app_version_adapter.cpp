/*
 * Reads the version through a FixedHostValue that accepts 1 to 32 ASCII letters, digits, dots,
 * underscores, plus signs or hyphens; "1.0 beta" fails for its space.
 */
#include "app/channels/host_app_version_adapter.h"

#include "base/ecma_regex.h"
#include "engine/channel_names.h"

namespace kelmora {

HostAppVersionAdapter::HostAppVersionAdapter(engine::Messenger& messenger)
    : version_(
        messenger, channels::app_version::channel, channels::app_version::appVersion,
        ecmaRegex(u"^[A-Za-z0-9._+-]{1,32}$"), [] { return std::make_exception_ptr(AppVersionUnavailable()); },
        QStringLiteral("Native app version must be text."))
{
}

QCoro::Task<QString> HostAppVersionAdapter::appVersion()
{
    return version_.read();
}

} // namespace kelmora
