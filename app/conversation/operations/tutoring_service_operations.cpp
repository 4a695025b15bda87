/*
 * Offers the model operations behind the service interfaces. Each method packs its input into a
 * callable, and runWithModelAttribution calls it with the context the operation must use. The
 * tutor reply is the one result taken apart here: its evidence stays on the object and only the
 * reply is returned. The callables reach services_ through `this`, so the object must outlive the
 * tasks it hands out.
 */
#include "app/conversation/operations/tutoring_service_operations.h"

#include "app/conversation/operations/dialect_detection_operation.h"
#include "app/conversation/operations/paragraph_split_operation.h"
#include "app/conversation/operations/profile_name_extraction.h"
#include "app/conversation/operations/transcript_repair_operation.h"
#include "app/conversation/operations/tutor_text_translation.h"

namespace kelmora {

TutoringServiceOperations::TutoringServiceOperations(ModelOperationServices services)
    : services_(std::move(services))
{
}

QCoro::Task<TutorReply> TutoringServiceOperations::createTutorReplyRequest(TutorReplyRequest request,
                                                                           LlmCallContext context)
{
    // The operations live for the process, so the work may hold `this`.
    auto work = [this, request = std::move(request)](LlmCallContext attributed) -> QCoro::Task<TutorReplyOutcome> {
        // The captured request is const, so the operation gets its own copy. Its task therefore
        // does not depend on how long this callable lives.
        return createTutorReplyOutcome(services_, request, std::move(attributed));
    };
    auto running = runWithModelAttribution<TutorReplyOutcome>(std::move(context), std::move(work));
    // A failed request throws here, before evidence_ is touched, so the evidence of the last
    // accepted reply remains.
    TutorReplyOutcome outcome = co_await std::move(running);
    // Overwrites whatever an earlier request left: of two overlapping requests, the one that
    // finishes last is the one recorded.
    evidence_ = std::move(outcome.evidence);
    co_return std::move(outcome.reply);
}

QCoro::Task<QString> TutoringServiceOperations::translateTutorText(QString text, LlmCallContext context)
{
    // This is a plain function, not a coroutine, so its parameters end when it returns the task.
    // Moving the text into the callable keeps it for the work.
    auto work = [this, text = std::move(text)](LlmCallContext attributed) {
        return translateTutorTextWith(services_, text, std::move(attributed));
    };
    return runWithModelAttribution<QString>(std::move(context), std::move(work));
}

QCoro::Task<std::optional<QString>> TutoringServiceOperations::extractName(QString nameText, LlmCallContext context)
{
    // The name text is moved in for the same reason as in translateTutorText: the parameter is
    // gone once the task is returned.
    auto work = [this, nameText = std::move(nameText)](LlmCallContext attributed) {
        return extractNameWith(services_, nameText, std::move(attributed));
    };
    return runWithModelAttribution<std::optional<QString>>(std::move(context), std::move(work));
}

QCoro::Task<TranscriptRepairResult> TutoringServiceOperations::repair(TranscriptRepairRequest request,
                                                                      LlmCallContext context)
{
    // The operation has to receive the attributed context; the caller's own was moved away and may
    // name no model.
    auto work = [this, request = std::move(request)](LlmCallContext attributed) {
        return repairTranscriptWith(services_, request, std::move(attributed));
    };
    return runWithModelAttribution<TranscriptRepairResult>(std::move(context), std::move(work));
}

QCoro::Task<ParagraphSplitResult> TutoringServiceOperations::split(QString text, LlmCallContext context)
{
    // Nothing is stored on the object, so overlapping splits share only services_.
    auto work = [this, text = std::move(text)](LlmCallContext attributed) {
        return splitParagraphsWith(services_, text, std::move(attributed));
    };
    return runWithModelAttribution<ParagraphSplitResult>(std::move(context), std::move(work));
}

QCoro::Task<DialectDetectionResult> TutoringServiceOperations::detect(DialectDetectionRequest request,
                                                                      LlmCallContext context)
{
    // As with the other plain forwards, a failure reaches the caller through the returned task,
    // and the evidence of the last reply is left alone.
    auto work = [this, request = std::move(request)](LlmCallContext attributed) {
        return detectDialectWith(services_, request, std::move(attributed));
    };
    return runWithModelAttribution<DialectDetectionResult>(std::move(context), std::move(work));
}

} // namespace kelmora
