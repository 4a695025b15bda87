#pragma once

#include "app/conversation/client/llm_call_context.h"
#include "app/conversation/client/transcript_repair_result.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace kelmora {

struct TranscriptRepairRequest {
    QString rawTranscript{};
    // The session's id of this dictation, "stt-" and a counter.
    QString finalizationId{};
    // The tutor's last text, shown to the model as context.
    std::optional<QString> previousTutorContext{};
};

// Repairs what speech recognition misheard in a dictated message, keeping the learner's grammar.
class TranscriptRepairProcessor {
public:
    virtual ~TranscriptRepairProcessor() = default;
    // Fails only with invalid_input for a blank transcript; every later failure is a fallback result.
    virtual QCoro::Task<TranscriptRepairResult> repair(TranscriptRepairRequest request, LlmCallContext context) = 0;
};

} // namespace kelmora
