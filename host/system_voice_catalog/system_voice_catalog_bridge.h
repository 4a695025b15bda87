#pragma once

#include "base/clock.h"
#include "engine/channel_names.h"
#include "engine/host_event_channel.h"
#include "engine/host_method_channel.h"
#include "host/application/command_line.h"
#include "host/platform/voice_catalog/voice_catalog.h"
#include "host/system_voice_catalog/voice_catalog_change_stream.h"
#include "host/system_voice_catalog/voice_catalog_request_coordinator.h"
#include "host/system_voice_catalog/voice_catalog_request_diagnostics.h"
#include "host/system_voice_catalog/voice_selection_diagnostics.h"

#include <memory>

namespace kelmora::host {

// Serves kelmora/system_voice_catalog (the installed English voices, the place to install
// more, and the voice-choice diagnostics) and kelmora/system_voice_catalog/changes. The list is
// read once while the host starts, so that the first request is answered from the cache; every
// refresh reads afresh, and no request waits more than 5 s for a read: a late one is answered
// from the cache.
class SystemVoiceCatalogBridge {
public:
    static constexpr channels::Name channelName = channels::system_voice_catalog::channel;
    static constexpr channels::Name changesChannelName = channels::system_voice_catalog::changes;
    static inline const QString invalidRefreshTriggerCode
        = QStringLiteral("system_voice_catalog_invalid_refresh_trigger");
    static inline const QString invalidSelectionDiagnosticCode
        = QStringLiteral("system_voice_catalog_invalid_selection_diagnostic");
    static inline const QString invalidHandoffDiagnosticCode
        = QStringLiteral("system_voice_catalog_invalid_handoff_diagnostic");
    static inline const QString timeoutCode = QStringLiteral("system_voice_catalog_timeout");
    static inline const QString settingsOpenFailedCode = QStringLiteral("voice_settings_open_failed");

    SystemVoiceCatalogBridge(engine::Messenger& messenger, std::shared_ptr<platform::VoiceCatalog> voices,
                             std::shared_ptr<Clock> clock, const CommandLine& commandLine);
    SystemVoiceCatalogBridge(const SystemVoiceCatalogBridge&) = delete;
    SystemVoiceCatalogBridge& operator=(const SystemVoiceCatalogBridge&) = delete;

private:
    void handle(const engine::MethodCall& call, engine::MethodReply reply);
    void loadInstalledVoices(engine::MethodReply reply, VoiceCatalogRequestTrigger trigger);

    std::shared_ptr<platform::VoiceCatalog> voices_;
    std::shared_ptr<VoiceCatalogRequestCoordinator> coordinator_;
    std::shared_ptr<VoiceCatalogRequestDiagnostics> diagnostics_;
    VoiceSelectionDiagnostics selectionDiagnostics_;
    VoiceCatalogChangeStream changeStream_;
    engine::HostMethodChannel channel_;
    engine::HostEventChannel changesChannel_;
};

} // namespace kelmora::host
