/*
 * Asks the model for dialect pairs and turns the outcome of the run into a result value. Each
 * attempt builds the prompt, awaits the completion and takes the "pairs" array out of the answer,
 * or throws when there is none. The state of the finished run then becomes either the array or a
 * failure with its attempt count.
 */
#include "app/conversation/operations/dialect_detection_operation.h"

#include "app/conversation/operations/model_answer.h"
#include "app/conversation/operations/operation_run.h"

namespace kelmora {

namespace {

const QString operationName = QStringLiteral("dialect_detection");
const QString invalidCode = QStringLiteral("invalid_dialect_detection");

// The request and context are held by value across the await; services is a reference and must
// outlive the task.
QCoro::Task<json::Json> detectionAttempt(const ModelOperationServices& services, DialectDetectionRequest request,
                                         LlmCallContext context)
{
    PromptMessages messages = DialectDetectorRequestBuilder::messages(request, services.learnerLanguage());
    CompletionCall call{.messages = std::move(messages), .operation = operationName, .phaseTimeout = std::nullopt};
    auto calling = services.completions.complete(std::move(call), std::move(context));
    const RawCompletion answer = co_await std::move(calling);
    const json::Json object = answerObjectOf(answer, invalidCode);
    const json::Json* pairs = json::findMember(object, "pairs");
    // An empty array passes, and the elements are not checked.
    if (!pairs || !pairs->is_array())
        throw unreadableAnswer(invalidCode, answer);
    co_return *pairs;
}

} // namespace

QCoro::Task<DialectDetectionResult> detectDialectWith(const ModelOperationServices& services,
                                                      DialectDetectionRequest request, LlmCallContext context)
{
    // Copies of the request and context let every attempt start from the same input.
    auto attempt
        = [&services, request, context](LlmAttemptContext) { return detectionAttempt(services, request, context); };
    LlmRun<json::Json> run{.attempt = std::move(attempt),
                           .operation = operationName,
                           .recorder = services.attemptRecorder,
                           .context = context};
    auto running = runModelOperation(services, std::move(run));
    LlmOperationState<json::Json> state = co_await std::move(running);
    if (auto* failed = std::get_if<LlmFailed>(&state)) {
        co_return DialectDetectionFailed{
            languageModelFailureOf(failed->error, QStringLiteral("unexpected_dialect_detection_failure")),
            failed->reference.attempts};
    }
    // Any state but LlmFailed must be a success, or std::get throws.
    co_return DialectDetectionSucceeded{std::move(std::get<LlmSuccess<json::Json>>(state).value)};
}

} // namespace kelmora
