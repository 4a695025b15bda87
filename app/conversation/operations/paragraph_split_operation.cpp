/*
 * Asks the model where sentences and paragraphs start and lays the caller's text out from those
 * starts. An attempt sends the request and parses the answer, the run turns its outcome into a
 * state, and that state is mapped to a failed, unchanged or applied result. The model's text
 * itself does not become the result: the formatter gets the caller's text and the parsed starts.
 */
#include "app/conversation/operations/paragraph_split_operation.h"

#include "app/conversation/client/worker_language_model_api.h"
#include "app/conversation/guards/paragraph_split.h"
#include "app/conversation/operations/model_answer.h"
#include "app/conversation/operations/operation_run.h"
#include "app/conversation/prompts/paragraph_split_request_builder.h"

namespace kelmora {

namespace {

const QString operationName = QStringLiteral("paragraph_split");

// The raw answer travels with the parsed starts because the provider trace needs its operation,
// request id and status after the run.
struct SplitAnswer {
    ParagraphSplitAnswer starts;
    RawCompletion answer;
};

QCoro::Task<SplitAnswer> splitAttempt(const ModelOperationServices& services, QString text, LlmCallContext context)
{
    CompletionCall call{.messages = ParagraphSplitRequestBuilder::messages(text),
                        .operation = operationName,
                        .phaseTimeout = WorkerLanguageModelApi::paragraphSplitPhaseTimeout};
    auto calling = services.completions.complete(std::move(call), std::move(context));
    RawCompletion answer = co_await std::move(calling);
    std::optional<ParagraphSplitAnswer> starts = ParagraphSplit::parseAnswer(answer.text);
    // This rejects an answer that cannot be parsed. One that parses but names no starts passes
    // here and later becomes an unchanged result.
    if (!starts)
        throw unreadableAnswer(QStringLiteral("invalid_paragraph_split"), answer);
    co_return SplitAnswer{std::move(*starts), std::move(answer)};
}

// An unchanged result carries a code too, which tells why nothing was applied although the model
// call succeeded.
ParagraphSplitResult unchanged(QString text, QString errorCode, TranscriptRepairProviderTrace trace)
{
    return ParagraphSplitResult{.text = std::move(text),
                                .status = ParagraphSplitStatus::unchanged,
                                .errorCode = std::move(errorCode),
                                .providerTrace = std::move(trace)};
}

} // namespace

QCoro::Task<ParagraphSplitResult> splitParagraphsWith(const ModelOperationServices& services, QString text,
                                                      LlmCallContext context)
{
    // The lambda only starts splitAttempt, whose by-value parameters live in its own coroutine
    // frame, so the task does not lean on the captures. Capturing copies also leaves `text` here
    // for the formatter and for every result that returns it unchanged.
    auto attempt = [&services, text, context](LlmAttemptContext) { return splitAttempt(services, text, context); };
    LlmRun<SplitAnswer> run{.attempt = std::move(attempt),
                            .operation = operationName,
                            .recorder = services.attemptRecorder,
                            .context = context,
                            .policy = LlmRetryPolicy::paragraphSplit()};
    auto running = runModelOperation(services, std::move(run));
    LlmOperationState<SplitAnswer> state = co_await std::move(running);
    if (auto* failed = std::get_if<LlmFailed>(&state)) {
        const LanguageModelException error
            = languageModelFailureOf(failed->error, QStringLiteral("unexpected_paragraph_split_failure"));
        const LanguageModelFailure& failure = error.failure();
        // This is the one trace that keeps the raw provider response; those of unchanged and
        // applied results leave it out. A failure that names no operation is filed under this
        // operation's name.
        co_return ParagraphSplitResult{
            .text = std::move(text),
            .status = ParagraphSplitStatus::failed,
            .errorCode = failure.code,
            .providerTrace = TranscriptRepairProviderTrace{.stage = failure.operation.value_or(operationName),
                                                           .requestId = failure.requestId,
                                                           .gatewayStatus = failure.httpStatus,
                                                           .rawProviderResponse = failure.rawProviderResponse}};
    }
    const SplitAnswer split = std::move(std::get<LlmSuccess<SplitAnswer>>(state).value);
    const TranscriptRepairProviderTrace trace{
        .stage = split.answer.operation, .requestId = split.answer.requestId, .gatewayStatus = split.answer.httpStatus};
    // Both lists must be empty to stop here: two sentence starts without any paragraph start still
    // go to the formatter.
    if (split.starts.sentenceStarts.empty() && split.starts.paragraphStarts.empty())
        co_return unchanged(std::move(text), QStringLiteral("empty_paragraph_starts"), trace);
    ParagraphFormatted formatted
        = ParagraphSplit::format(text, split.starts.sentenceStarts, split.starts.paragraphStarts);
    // Starts that led to no change are reported as unchanged, not as applied. `text` is moved from
    // only in the return statements, so the comparison still sees the original.
    if (formatted.text == text)
        co_return unchanged(std::move(text), QStringLiteral("no_matching_paragraph_start"), trace);
    co_return ParagraphSplitResult{.text = std::move(formatted.text),
                                   .status = ParagraphSplitStatus::applied,
                                   .providerTrace = trace,
                                   .paragraphBreaks = formatted.paragraphBreaks,
                                   .sentenceEndsInserted = formatted.sentenceEndsInserted};
}

} // namespace kelmora
