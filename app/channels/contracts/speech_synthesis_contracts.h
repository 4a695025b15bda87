#pragma once

#include "base/shared_completion.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <chrono>
#include <optional>

namespace kelmora {

// One utterance to speak. Absent delays leave the host's defaults; the operation id and part
// index name the utterance in the host's trace.
struct Utterance {
    QString text;
    QString voiceId;
    std::optional<std::chrono::milliseconds> postUtteranceDelay{};
    std::optional<QString> operationId{};
    std::optional<qint64> partIndex{};
};

// Speaks with a system voice, one utterance at a time.
class SpeechSynthesis {
public:
    virtual ~SpeechSynthesis() = default;
    // Completes when the utterance has ended: finished, cancelled, replaced or stopped.
    virtual QCoro::Task<void> speak(Utterance utterance) = 0;
    // Completes when the active utterance has ended (at once when none is active).
    virtual QCoro::Task<void> stop() = 0;
    // Warms the voice up silently; completes when the host has accepted the request.
    virtual QCoro::Task<void> prepareVoice(QString voiceId) = 0;
};

// As speak, with no pause before the utterance.
class LowLatencySpeechSynthesis {
public:
    virtual ~LowLatencySpeechSynthesis() = default;
    virtual QCoro::Task<void> speakWithoutLeadIn(Utterance utterance) = 0;
};

// A voice preview that has started speaking; finished completes when it has ended for any reason.
struct VoicePreviewPlayback {
    SharedCompletion<void> finished;
};

class VoicePreviewSynthesis {
public:
    virtual ~VoicePreviewSynthesis() = default;
    // Completes once the host confirmed that the preview started speaking.
    virtual QCoro::Task<VoicePreviewPlayback> startVoicePreview(QString text, QString voiceId) = 0;
};

// Fire-and-forget trace marks of the speech timeline.
class SpeechLatencyTracing {
public:
    virtual ~SpeechLatencyTracing() = default;
    virtual void mark(const QString& name) = 0;
};

} // namespace kelmora
