#pragma once

#include <QString>

#include <optional>

namespace kelmora {

// Traces the hand-off from the speech check to the voice choice, and the learner's voice
// choices, for diagnosis. Nothing here returns a value, waits or fails.
class VoiceCatalogHandoffDiagnostics {
public:
    virtual ~VoiceCatalogHandoffDiagnostics() = default;

    virtual void initialize() = 0;
    virtual void begin() = 0;
    virtual void record(const QString& event) = 0;
    virtual void complete() = 0;
    virtual void recordVoiceSelection(const QString& event, const std::optional<QString>& voiceId = std::nullopt,
                                      std::optional<qint64> attempt = std::nullopt,
                                      std::optional<qint64> catalogCount = std::nullopt,
                                      const std::optional<QString>& outcome = std::nullopt,
                                      const std::optional<QString>& errorCode = std::nullopt)
        = 0;
};

} // namespace kelmora
