/*
 * Passes the record of a model attempt to the diagnostic store that fits its operation and answers
 * whether the write worked. Translation and dialect detection attempts are reshaped into
 * tutor-reply failures, classed by llmFailureClassOf(), while transcript repair and paragraph
 * split attempts are handed over whole. An operation that matches neither branch writes nothing
 * and still answers true.
 */
#include "app/conversation/diagnostics/routing_llm_attempt_recorder.h"

#include "app/conversation/diagnostics/transcript_repair_diagnostic_store.h"

namespace kelmora {

TutorReplyFailureClass llmFailureClassOf(const std::optional<QString>& errorCode)
{
    // Has to come first, since the comparisons below dereference the optional.
    if (!errorCode)
        return TutorReplyFailureClass::productValidation;
    if (*errorCode == QLatin1String("worker_timeout"))
        return TutorReplyFailureClass::timeout;
    // Tested by prefix because the status is part of the code: "http_429" and "http_503" both land
    // here.
    if (errorCode->startsWith(QLatin1String("http_")))
        return TutorReplyFailureClass::http;
    if (*errorCode == QLatin1String("invalid_json") || *errorCode == QLatin1String("invalid_model_response"))
        return TutorReplyFailureClass::decoding;
    if (*errorCode == QLatin1String("worker_transport"))
        return TutorReplyFailureClass::transport;
    // Codes such as "model_response_truncated" and "device_identifier_unavailable" match nothing
    // above and end up here.
    return TutorReplyFailureClass::productValidation;
}

RoutingLlmAttemptRecorder::RoutingLlmAttemptRecorder(TutorReplyFailureDiagnosticStore& tutorReplyFailures,
                                                     TranscriptRepairDiagnosticStore& transcriptRepairs)
    : tutorReplyFailures_(&tutorReplyFailures)
    , transcriptRepairs_(&transcriptRepairs)
{
}

QCoro::Task<bool> RoutingLlmAttemptRecorder::record(LlmAttemptRecord record, LlmCallContext context)
{
    // A reference into the record, not a copy, so it must not be read after the record is moved
    // into saveAttempt() below.
    const QString& operation = record.operation;
    try {
        if (operation == QLatin1String("tutor_translation") || operation == QLatin1String("dialect_detection")) {
            // The record describes a single attempt, so gatewayCalls is 1 while attemptsPerformed
            // is the attempt's number: a third attempt gives 1 and 3. Both status members take the
            // gateway status, and the operation id stands in when there is no request id.
            TutorReplyFailureDiagnostic diagnostic{.event = TutorReplyFailureEvent::attemptFailed,
                                                   .conversationId = context.conversationId(),
                                                   .failureClass = llmFailureClassOf(record.errorCode),
                                                   .failureStage = TutorReplyFailureStage::initial,
                                                   .failureCode
                                                   = record.errorCode.value_or(QStringLiteral("unknown_failure")),
                                                   .attemptsPerformed = record.attempt,
                                                   .gatewayCalls = 1,
                                                   .duration = record.elapsed,
                                                   .gatewayResponseStatus = record.gatewayStatus,
                                                   .providerResponseStatus = record.gatewayStatus,
                                                   .llmStage = record.stage,
                                                   .rawProviderResponse = record.rawProviderResponse,
                                                   .requestId = record.requestId.value_or(record.operationId)};
            auto saving = tutorReplyFailures_->save(std::move(diagnostic));
            co_await std::move(saving);
        } else if (operation == QLatin1String("transcript_repair") || operation == QLatin1String("paragraph_split")) {
            auto saving = transcriptRepairs_->saveAttempt(std::move(record));
            co_await std::move(saving);
        }
    } catch (...) {
        // A failed write becomes an answer instead of an exception, so it does not disturb the
        // call being recorded.
        co_return false;
    }
    co_return true;
}

} // namespace kelmora
