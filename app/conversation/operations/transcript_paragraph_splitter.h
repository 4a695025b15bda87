#pragma once

#include "app/conversation/client/llm_call_context.h"
#include "app/conversation/client/transcript_repair_result.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace kelmora {

struct ParagraphSplitResult {
    QString text{};
    ParagraphSplitStatus status = ParagraphSplitStatus::unchanged;
    std::optional<QString> errorCode{};
    std::optional<TranscriptRepairProviderTrace> providerTrace{};
    qsizetype paragraphBreaks = 0;
    qsizetype sentenceEndsInserted = 0;
};

// Lays a long dictated text out in sentences and paragraphs without changing a word.
class TranscriptParagraphSplitter {
public:
    virtual ~TranscriptParagraphSplitter() = default;
    // Never fails: a failed split is a result with the text unchanged.
    virtual QCoro::Task<ParagraphSplitResult> split(QString text, LlmCallContext context) = 0;
};

} // namespace kelmora
