/*
 * Completes the record of a failed attempt by rethrowing its error and copying out what a
 * LanguageModelException knows; the timing fields set by the caller pass through unchanged.
 */
#include "app/conversation/client/llm_attempt_record.h"

#include "app/conversation/client/language_model_exception.h"
#include "app/conversation/client/llm_failure_classifier.h"

namespace kelmora {

LlmAttemptRecord LlmAttemptRecord::ofFailure(LlmAttemptRecord record, std::exception_ptr error)
{
    // Stays in place for an error of any other type, since the catch-all below changes nothing.
    record.errorCode = QStringLiteral("unknown_failure");
    try {
        std::rethrow_exception(error);
    } catch (const LanguageModelException& exception) {
        const LanguageModelFailure& failure = exception.failure();
        record.errorCode = failure.reason.value_or(failure.code);
        record.stage = failure.operation.value_or(record.operation);
        record.requestId = failure.requestId;
        record.rawProviderResponse = failure.rawProviderResponse;
        // Without an httpStatus the code itself is read: http_429 gives 429.
        record.gatewayStatus
            = failure.httpStatus ? failure.httpStatus : LanguageModelException::statusOfHttpCode(failure.code);
    } catch (...) {
    }
    // Needs the errorCode set above, and reads error before it is moved into the record.
    record.parseResult = LlmFailureClassifier::isParserRejection(error)
        ? QStringLiteral("rejected:") + *record.errorCode
        : QStringLiteral("not_reached");
    record.error = std::move(error);
    return record;
}

} // namespace kelmora
