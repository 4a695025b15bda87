#pragma once

#include "app/channels/fixed_host_value.h"
#include "base/errors.h"

namespace kelmora {

// The host could not tell the application's version.
class AppVersionUnavailable : public Error {
public:
    AppVersionUnavailable()
        : Error(QStringLiteral("AppVersionUnavailable"))
    {
    }
};

// The application's version text over kelmora/app_version, such as "1.0.0+1"; read once.
class HostAppVersionAdapter {
public:
    explicit HostAppVersionAdapter(engine::Messenger& messenger);

    // Fails with AppVersionUnavailable, or a FormatError for an answer that is no text.
    QCoro::Task<QString> appVersion();

private:
    FixedHostValue version_;
};

} // namespace kelmora
