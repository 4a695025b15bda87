#pragma once

#include "app/core/model/system_voice.h"

#include <QCoro/QCoroTask>
#include <QList>

#include <exception>
#include <functional>
#include <memory>

namespace kelmora {

// One watching of the installed voices; cancelling it is awaitable and safe twice.
class VoiceListWatch {
public:
    virtual ~VoiceListWatch() = default;
    virtual QCoro::Task<void> cancel() = 0;
};

// The English voices installed on the machine.
class SystemVoiceCatalog {
public:
    struct WatchHandlers {
        std::function<void(const QList<SystemVoice>& voices)> onVoices;
        // The watch ends after its first failure.
        std::function<void(std::exception_ptr error)> onFailure;
        std::function<void()> onDone;
    };

    virtual ~SystemVoiceCatalog() = default;

    // The installed list first, then a fresh list for every change the host reports, until it fails.
    virtual std::shared_ptr<VoiceListWatch> watchInstalledVoices(WatchHandlers handlers) = 0;
    virtual QCoro::Task<QList<SystemVoice>> refreshInstalledVoices() = 0;
    // Completes once the system's voice download page is open.
    virtual QCoro::Task<void> openDownloadSettings() = 0;
};

} // namespace kelmora
