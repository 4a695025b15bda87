#pragma once

#include "app/conversation/client/llm_attempt_record.h"
#include "app/conversation/diagnostics/tutor_reply_failure_diagnostic_store.h"

namespace kelmora {

class TranscriptRepairDiagnosticStore;

// The failure class of an attempt's error code: "worker_timeout" timeout, "http_…" http,
// "invalid_json" and "invalid_model_response" decoding, "worker_transport" transport, anything
// else (or none) productValidation.
TutorReplyFailureClass llmFailureClassOf(const std::optional<QString>& errorCode);

// The client's recorder: translation and dialect detection attempts become tutor-reply failure
// records, transcript repair and paragraph split attempts model attempt lines; other operations
// are not written. Answers false when the write fails.
class RoutingLlmAttemptRecorder final : public LlmAttemptRecorder {
public:
    // Both stores must outlive the recorder.
    RoutingLlmAttemptRecorder(TutorReplyFailureDiagnosticStore& tutorReplyFailures,
                              TranscriptRepairDiagnosticStore& transcriptRepairs);

    QCoro::Task<bool> record(LlmAttemptRecord record, LlmCallContext context) override;

private:
    TutorReplyFailureDiagnosticStore* tutorReplyFailures_;
    TranscriptRepairDiagnosticStore* transcriptRepairs_;
};

} // namespace kelmora
