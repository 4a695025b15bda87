/*
 * Runs one dialect detection from the model call to the stored result. The detector's answer or
 * exception becomes a single result value, so usage is booked before success and failure part
 * ways. A failed detection ends in a record; a successful one is saved with the learner messages
 * it was based on, and a failed save gets its own kind of record.
 */
#include "app/conversation/session/dialect_detection_run.h"

#include "app/conversation/operations/operation_run.h"
#include "app/conversation/session/conversation_usage_booking.h"
#include "app/core/state/application_state_store.h"
#include "base/clock.h"

#include <chrono>

namespace kelmora {

namespace {

// Turns an exception into a failed result with one attempt, so that the caller has one failure
// path and still reaches the booking.
QCoro::Task<DialectDetectionResult> detectGuarded(DialectDetector& detector, DialectDetectionRequest request,
                                                  LlmCallContext context)
{
    try {
        auto detecting = detector.detect(std::move(request), std::move(context));
        co_return co_await std::move(detecting);
    } catch (...) {
        co_return DialectDetectionFailed{
            languageModelFailureOf(std::current_exception(), QStringLiteral("unexpected_dialect_detection_failure")),
            1};
    }
}

} // namespace

QCoro::Task<void> runDialectDetection(DialectDetectionRun run)
{
    const auto collector = std::make_shared<ModelUsageCollector>();
    const std::chrono::milliseconds started = run.clock.monotonicNow();
    // Measured anew at each call: started at 1000 ms and called at 1250 ms, it gives 250000
    // microseconds.
    const auto elapsed
        = [&] { return std::chrono::duration_cast<std::chrono::microseconds>(run.clock.monotonicNow() - started); };
    const LlmCallContext context
        = LlmCallContext{}.withUsageCollector(collector).withDiagnosticConversation(run.records.conversationId());
    // The request is copied, not moved, because its messages are read again for the saved
    // detection.
    auto detecting = detectGuarded(run.detector, run.request, context);
    const DialectDetectionResult result = co_await std::move(detecting);

    // Asked only now, since the conversation may have been cleared while the detector was working.
    if (run.usageStillBookable()) {
        ConversationUsage usage{
            .context = MainConversationContext{run.tutorId}, .usage = collector->usage(), .turnId = run.turn.id};
        auto booking = bookConversationUsage(run.store, std::move(usage));
        co_await std::move(booking);
    }

    if (const auto* failed = std::get_if<DialectDetectionFailed>(&result)) {
        DetectionFailure failure{.error = std::make_exception_ptr(failed->exception),
                                 .attempts = failed->attempts,
                                 .duration = elapsed(),
                                 .detectionRequestId = run.requestId};
        co_await run.records.detectionFailed(std::move(failure));
        co_return;
    }

    // The failed alternative has returned above, so this get finds the success. Without pairs the
    // detection is still saved, with its messages alone.
    const auto& pairs = std::get<DialectDetectionSucceeded>(result).pairs;
    DialectDetection detection{.tutorId = run.tutorId, .turnId = run.turn.id};
    for (const DialectDetectionMessage& message : run.request.messages)
        detection.learnerMessages.append(message.text);
    for (const auto& pair : pairs)
        detection.pairs.push_back(pair);
    std::exception_ptr saveFailure;
    try {
        auto saving = run.store.saveDialectDetection(std::move(detection));
        co_await std::move(saving);
    } catch (...) {
        saveFailure = std::current_exception();
    }
    // Recorded outside the handler, where co_await is not allowed; the duration includes the save
    // attempt.
    if (saveFailure) {
        DetectionFailure failure{.error = saveFailure, .duration = elapsed(), .detectionRequestId = run.requestId};
        co_await run.records.detectionNotSaved(std::move(failure));
    }
}

} // namespace kelmora
