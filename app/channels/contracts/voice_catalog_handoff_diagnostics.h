#pragma once

#include <QString>

#include <optional>

namespace kelmora {

// One record of the learner's voice choice; absent values are not sent.
struct VoiceSelectionRecord {
    QString event;
    std::optional<QString> voiceId{};
    std::optional<qint64> attempt{};
    std::optional<qint64> catalogCount{};
    std::optional<QString> outcome{};
    std::optional<QString> errorCode{};
};

// Traces the hand-off from the speech check to the voice choice, and the learner's voice
// choices, for diagnosis. Nothing here returns a value, waits or fails.
class VoiceCatalogHandoffDiagnostics {
public:
    virtual ~VoiceCatalogHandoffDiagnostics() = default;

    virtual void initialize() = 0;
    virtual void begin() = 0;
    virtual void record(const QString& event) = 0;
    virtual void complete() = 0;
    virtual void recordVoiceSelection(const VoiceSelectionRecord& record) = 0;
};

} // namespace kelmora
