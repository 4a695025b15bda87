#pragma once

#include "app/channels/contracts/external_capability_failure.h"
#include "app/channels/contracts/system_voice_catalog.h"

#include <QList>

#include <memory>
#include <optional>
#include <utility>

namespace kelmora::test {

// The installed voices as a test sets them: a watch hears nothing until deliver() hands it a list.
class FakeSystemVoiceCatalog final : public SystemVoiceCatalog {
public:
    std::shared_ptr<VoiceListWatch> watchInstalledVoices(WatchHandlers handlers) override
    {
        handlers_ = std::move(handlers);
        return std::make_shared<Watch>();
    }
    QCoro::Task<QList<SystemVoice>> refreshInstalledVoices() override { co_return QList<SystemVoice>(installed_); }
    QCoro::Task<void> openDownloadSettings() override
    {
        if (openFailure)
            throw ExternalCapabilityFailure(*openFailure);
        co_return;
    }

    // Set: opening the download settings fails with this code, as when nothing could be opened.
    std::optional<QString> openFailure;

    // Replaces the installed list and tells the watch, if any.
    void deliver(QList<SystemVoice> voices)
    {
        installed_ = std::move(voices);
        if (handlers_.onVoices)
            handlers_.onVoices(installed_);
    }

private:
    class Watch final : public VoiceListWatch {
    public:
        QCoro::Task<void> cancel() override { co_return; }
    };

    WatchHandlers handlers_;
    QList<SystemVoice> installed_;
};

} // namespace kelmora::test
