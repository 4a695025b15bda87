#pragma once

#include "app/channels/contracts/system_voice_catalog.h"
#include "engine/event_channel.h"
#include "engine/method_channel.h"

#include <optional>

namespace kelmora {

// The installed English voices over kelmora/system_voice_catalog, with the host's hints that
// the list may have changed on kelmora/system_voice_catalog/changes. Host errors become
// ExternalCapabilityFailure; an answer that is no list fails with "system_voice_catalog_missing",
// a list with a bad entry or a repeated id with "system_voice_catalog_invalid".
class HostSystemVoiceCatalogAdapter final : public SystemVoiceCatalog {
public:
    explicit HostSystemVoiceCatalogAdapter(engine::Messenger& messenger);

    // The host's list (its cache allowed) at once, then after every change event a freshly read
    // list. A change event other than "didBecomeActive" or "availableVoicesDidChange" fails the
    // watch with "system_voice_catalog_invalid_change"; any failure ends it.
    std::shared_ptr<VoiceListWatch> watchInstalledVoices(WatchHandlers handlers) override;
    // A fresh read, asked for as "manualRefresh".
    QCoro::Task<QList<SystemVoice>> refreshInstalledVoices() override;
    QCoro::Task<void> openDownloadSettings() override;

private:
    class InstalledVoicesWatch;

    // A fresh read names its trigger; otherwise the host may answer from its cache.
    QCoro::Task<QList<SystemVoice>> loadVoiceList(std::optional<QString> freshReadTrigger);

    engine::MethodChannel methods_;
    engine::EventChannel changes_;
};

} // namespace kelmora
