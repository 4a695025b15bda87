#pragma once

#include "base/clock.h"
#include "engine/channel_value.h"

#include <memory>

namespace kelmora::host {

// A journal of the voice-selection events the library reports, kept across runs: the newest 60
// in "voice-selection-diagnostics.json" of the application's folder, appended off the UI thread
// in call order. Nothing here is reported back.
class VoiceSelectionDiagnostics {
public:
    static inline const QString fileName = QStringLiteral("voice-selection-diagnostics.json");
    static inline const QString schema = QStringLiteral("voice-selection-diagnostics-v1");
    static constexpr int maximumEvents = 60;

    explicit VoiceSelectionDiagnostics(std::shared_ptr<const Clock> clock);

    // Keeps "event" (which must be a text), "voice_id", "catalog_count", "outcome" and
    // "error_code" as sent, with the time of the call; every other key is dropped.
    void record(const engine::ChannelMap& entry);

private:
    std::shared_ptr<const Clock> clock_;
};

} // namespace kelmora::host
