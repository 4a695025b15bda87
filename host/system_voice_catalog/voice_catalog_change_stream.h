#pragma once

#include "engine/host_event_channel.h"
#include "host/platform/voice_catalog/voice_catalog.h"

#include <memory>
#include <optional>

namespace kelmora::host {

// The events of kelmora/system_voice_catalog/changes: "didBecomeActive" when the application
// becomes active and "availableVoicesDidChange" when the platform reports a changed voice
// list, sent only while the library listens and never replayed.
class VoiceCatalogChangeStream {
public:
    explicit VoiceCatalogChangeStream(std::shared_ptr<platform::VoiceCatalog> voices);
    VoiceCatalogChangeStream(const VoiceCatalogChangeStream&) = delete;
    VoiceCatalogChangeStream& operator=(const VoiceCatalogChangeStream&) = delete;

    static QString triggerFor(platform::VoiceCatalogChange change);

    // A new listening replaces the previous one.
    void listen(engine::EventSink sink);
    void cancel();

private:
    std::shared_ptr<platform::VoiceCatalog> voices_;
    std::optional<engine::EventSink> sink_;
    std::unique_ptr<platform::VoiceCatalog::Watch> watch_;
};

} // namespace kelmora::host
