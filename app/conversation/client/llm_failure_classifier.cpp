/*
 * Decides from a failed attempt's error whether another attempt is worth making and, separately,
 * whether a model answer was rejected. Both functions unwrap the exception_ptr the same way and
 * then go by the failure's code and optional members. The order of the checks in classify matters:
 * the daily limit comes first, then the repair code with its reason, then HTTP codes, then refused
 * input, and whatever is left is retryable.
 */
#include "app/conversation/client/llm_failure_classifier.h"

#include "app/conversation/client/language_model_exception.h"

#include <QSet>

namespace kelmora::LlmFailureClassifier {

namespace {

const LanguageModelException* languageModelExceptionOf(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const LanguageModelException& exception) {
        // Rethrowing keeps the exception object alive in the exception_ptr.
        return &exception;
    } catch (...) {
        return nullptr;
    }
}

LlmFailureKind byStatus(int status)
{
    // A 404 or 429 is therefore final, while a 503 may be tried again.
    return status < 500 ? LlmFailureKind::notRetryable : LlmFailureKind::retryable;
}

} // namespace

LlmFailureKind classify(std::exception_ptr error)
{
    // rethrow_exception needs a non-null pointer, so a null error is caught here and ends up
    // retryable like any foreign exception.
    const LanguageModelException* exception = error ? languageModelExceptionOf(error) : nullptr;
    if (!exception)
        return LlmFailureKind::retryable;
    const LanguageModelFailure& failure = exception->failure();
    if (failure.dailyLimitScope)
        return LlmFailureKind::policyAnswer;
    // The code only says that the repair failed, so the reason decides: http_502 is retryable,
    // http_400 is not, and a missing reason is final.
    if (failure.code == QLatin1String("tutor_reply_repair_failed")) {
        if (!failure.reason)
            return LlmFailureKind::notRetryable;
        if (const auto status = LanguageModelException::statusOfHttpCode(*failure.reason))
            return byStatus(*status);
        static const QSet<QString> retryableReasons{
            QStringLiteral("worker_transport"), QStringLiteral("worker_timeout"), QStringLiteral("invalid_json"),
            QStringLiteral("invalid_model_response"), QStringLiteral("model_response_truncated")};
        // An unlisted reason is not retryable here, the reverse of how an unlisted code is treated
        // at the end of the function.
        return retryableReasons.contains(*failure.reason) ? LlmFailureKind::retryable : LlmFailureKind::notRetryable;
    }
    if (const auto status = LanguageModelException::statusOfHttpCode(failure.code))
        return byStatus(*status);
    static const QSet<QString> refusedInput{
        QStringLiteral("invalid_input"), QStringLiteral("unsupported_english_level"),
        QStringLiteral("device_identifier_unavailable"), QStringLiteral("unexpected_dialect_detection_failure")};
    // A repair instruction keeps the failure retryable even under one of these codes.
    if (!failure.repairInstruction && refusedInput.contains(failure.code))
        return LlmFailureKind::notRetryable;
    return LlmFailureKind::retryable;
}

bool isParserRejection(std::exception_ptr error)
{
    const LanguageModelException* exception = error ? languageModelExceptionOf(error) : nullptr;
    if (!exception)
        return false;
    // The instruction alone is enough for a rejection, whatever the code says.
    if (exception->failure().repairInstruction)
        return true;
    static const QSet<QString> rejections{QStringLiteral("invalid_json"),
                                          QStringLiteral("invalid_model_response"),
                                          QStringLiteral("model_response_truncated"),
                                          QStringLiteral("missing_tutor_reply_fields"),
                                          QStringLiteral("invalid_tutor_reply"),
                                          QStringLiteral("invalid_tutor_translation"),
                                          QStringLiteral("invalid_dialect_detection"),
                                          QStringLiteral("invalid_transcript_repair"),
                                          QStringLiteral("invalid_paragraph_split"),
                                          QStringLiteral("invalid_profile_extraction")};
    return rejections.contains(exception->code());
}

} // namespace kelmora::LlmFailureClassifier
