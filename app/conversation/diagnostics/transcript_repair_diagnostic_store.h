#pragma once

#include "app/conversation/client/llm_attempt_record.h"
#include "app/conversation/client/transcript_repair_result.h"
#include "base/json_lines_journal.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace kelmora {

// How the optional paragraph split of a dictation went.
struct ParagraphSplitDiagnostic {
    ParagraphSplitStatus status = ParagraphSplitStatus::unchanged;
    std::optional<QString> errorCode{};
    std::optional<TranscriptRepairProviderTrace> providerTrace{};
    qint64 paragraphBreaks = 0;
    qint64 sentenceEndsInserted = 0;

    json::Json toJson() const;
};

// One finished dictation: the recognised text, what the repair made of it and the split.
struct TranscriptRepairDiagnostic {
    static inline const QString promptVersion = QStringLiteral("transcript_repair_r2_f2");

    // "stt-" and the session's dictation counter.
    QString finalizationId{};
    QString rawTranscript{};
    std::optional<QString> previousTutorContext{};
    TranscriptRepairResult result{};
    std::optional<ParagraphSplitDiagnostic> paragraphSplit{};

    json::Json toJson() const;
};

// The model attempt line of a failed "transcript_repair" or "paragraph_split" attempt.
json::Json llmAttemptLine(const LlmAttemptRecord& record);

class TranscriptRepairDiagnosticStore {
public:
    virtual ~TranscriptRepairDiagnosticStore() = default;
    virtual QCoro::Task<void> save(TranscriptRepairDiagnostic diagnostic) = 0;
    virtual QCoro::Task<void> saveAttempt(LlmAttemptRecord record) = 0;
};

// "transcript-repair-diagnostic.jsonl" in the folder, one record a line.
class FileTranscriptRepairDiagnosticStore final : public TranscriptRepairDiagnosticStore {
public:
    static inline const QString fileName = QStringLiteral("transcript-repair-diagnostic.jsonl");

    explicit FileTranscriptRepairDiagnosticStore(QString folder);
    QCoro::Task<void> save(TranscriptRepairDiagnostic diagnostic) override;
    QCoro::Task<void> saveAttempt(LlmAttemptRecord record) override;

private:
    JsonLinesJournal journal_;
};

} // namespace kelmora
