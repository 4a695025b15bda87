/*
 * Has the model correct a dictated transcript, then passes the correction and the raw text through
 * a filter before it becomes the result. An attempt accepts nothing but an object whose single
 * member is a non-blank `displayTranscript`. The filter runs on a thread-pool thread, and its
 * trimmed output, not the model's text, is both displayed and classified against the raw
 * transcript. When the run fails or the filter throws, the raw transcript is returned as a
 * fallback result.
 */
#include "app/conversation/operations/transcript_repair_operation.h"

#include "app/conversation/guards/transcript_repair_filter.h"
#include "app/conversation/operations/model_answer.h"
#include "app/conversation/operations/operation_run.h"
#include "app/conversation/prompts/prompt_message.h"
#include "app/conversation/prompts/transcript_repair_request_builder.h"
#include "base/text.h"

#include <QCoro/QCoroFuture>
#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentRun>

namespace kelmora {

namespace {

const QString operationName = QStringLiteral("transcript_repair");
const QString invalidCode = QStringLiteral("invalid_transcript_repair");

// Lower-casing and skipping punctuation leave just the words to compare: "Don't stop, it's 5!"
// gives don't, stop, it's and 5. A word takes in one straight apostrophe at most, so "rock'n'roll"
// gives rock'n and roll.
QStringList comparisonWordsOf(const QString& text)
{
    static const QRegularExpression word(QStringLiteral("[\\p{L}\\p{N}]+(?:'[\\p{L}\\p{N}]+)?"),
                                         QRegularExpression::UseUnicodePropertiesOption);
    QStringList words;
    for (const QRegularExpressionMatch& match : word.globalMatch(text::toLower(text)))
        words.append(match.captured());
    return words;
}

struct RepairedTranscript {
    QString displayTranscript; // trimmed
    RawCompletion answer;
};

QCoro::Task<RepairedTranscript> repairAttempt(const ModelOperationServices& services,
                                              std::optional<QString> previousTutorContext, QString rawTranscript,
                                              LlmCallContext context)
{
    // The language is asked for in each attempt, so a retry uses the one set by then. When none is
    // set, the error arises inside the attempt and not before the run.
    PromptMessages messages
        = TranscriptRepairRequestBuilder::messages(previousTutorContext, services.learnerLanguage(), rawTranscript);
    CompletionCall call{.messages = std::move(messages), .operation = operationName, .phaseTimeout = std::nullopt};
    auto calling = services.completions.complete(std::move(call), std::move(context));
    RawCompletion answer = co_await std::move(calling);
    const json::Json object = answerObjectOf(answer, invalidCode);
    const json::Json* display = json::findMember(object, "displayTranscript");
    // An extra key makes the answer unreadable even when the text is good. The order of the tests
    // matters: the pointer is checked before it is used, and the type before get_ref, which throws
    // on a value that is no string.
    if (object.size() != 1 || !display || !display->is_string()
        || text::isBlank(json::toQString(display->get_ref<const std::string&>())))
        throw unreadableAnswer(invalidCode, answer);
    co_return RepairedTranscript{text::trim(json::toQString(display->get_ref<const std::string&>())),
                                 std::move(answer)};
}

// The filter off the UI thread; nothing when it failed.
QCoro::Task<std::optional<TranscriptRepairFilterResult>> filteredInBackground(QString raw, QString repaired)
{
    // Both texts are moved into the closure, so the worker does not refer to this coroutine's
    // parameters. An exception is turned into an empty optional on the worker itself, so it does
    // not travel through the future.
    auto future = QtConcurrent::run([raw = std::move(raw), repaired = std::move(repaired)]() {
        try {
            return std::optional(TranscriptRepairFilter::apply(raw, repaired));
        } catch (...) {
            return std::optional<TranscriptRepairFilterResult>();
        }
    });
    co_return co_await future;
}

// The class is set outright instead of compared: the displayed text is the raw one, so a
// comparison would say `none` and hide that the processing failed.
TranscriptRepairResult fallbackResult(QString rawTranscript, const LanguageModelException& error)
{
    const LanguageModelFailure& failure = error.failure();
    return TranscriptRepairResult{.displayTranscript = std::move(rawTranscript),
                                  .differenceClass = TranscriptRepairDifferenceClass::processingFailed,
                                  .status = TranscriptRepairStatus::fallbackRaw,
                                  .errorCode = failure.code,
                                  .providerTrace
                                  = TranscriptRepairProviderTrace{.stage = failure.operation.value_or(operationName),
                                                                  .requestId = failure.requestId,
                                                                  .gatewayStatus = failure.httpStatus,
                                                                  .rawProviderResponse = failure.rawProviderResponse}};
}

// Used for a run that failed with something other than a LanguageModelException and for a filter
// that threw.
const QString unexpectedFailureCode = QStringLiteral("unexpected_transcript_repair_failure");

} // namespace

TranscriptRepairDifferenceClass transcriptRepairDifferenceClass(const QString& raw, const QString& display)
{
    if (comparisonWordsOf(raw) != comparisonWordsOf(display))
        return TranscriptRepairDifferenceClass::wordSequenceChanged;
    return raw == display ? TranscriptRepairDifferenceClass::none : TranscriptRepairDifferenceClass::formattingOnly;
}

QCoro::Task<TranscriptRepairResult> repairTranscriptWith(const ModelOperationServices& services,
                                                         TranscriptRepairRequest request, LlmCallContext context)
{
    // The display text is trimmed as well, so white space around the dictated text does not count
    // as a formatting difference.
    const QString raw = requiredTrimmedText(request.rawTranscript);
    auto attempt = [&services, previous = request.previousTutorContext, raw, context](LlmAttemptContext) {
        return repairAttempt(services, previous, raw, context);
    };
    LlmRun<RepairedTranscript> run{.attempt = std::move(attempt),
                                   .operation = operationName,
                                   .recorder = services.attemptRecorder,
                                   .context = context};
    auto running = runModelOperation(services, std::move(run));
    LlmOperationState<RepairedTranscript> state = co_await std::move(running);
    if (auto* failed = std::get_if<LlmFailed>(&state))
        co_return fallbackResult(raw, languageModelFailureOf(failed->error, unexpectedFailureCode));

    const RepairedTranscript repaired = std::move(std::get<LlmSuccess<RepairedTranscript>>(state).value);
    auto filtering = filteredInBackground(raw, repaired.displayTranscript);
    std::optional<TranscriptRepairFilterResult> filtered = co_await std::move(filtering);
    // The model's repair is not used without the filter, even though the call succeeded. The
    // failure made here holds just a code, so this trace lacks that call's request id and status.
    if (!filtered)
        co_return fallbackResult(raw, LanguageModelException(LanguageModelFailure{.code = unexpectedFailureCode}));
    QString display = text::trim(filtered->text);
    const RawCompletion& answer = repaired.answer;
    // `display` is copied, not moved, because the next initializer still compares it with `raw`.
    co_return TranscriptRepairResult{.displayTranscript = display,
                                     .differenceClass = transcriptRepairDifferenceClass(raw, display),
                                     .status = TranscriptRepairStatus::applied,
                                     .providerTrace = TranscriptRepairProviderTrace{.stage = answer.operation,
                                                                                    .requestId = answer.requestId,
                                                                                    .gatewayStatus = answer.httpStatus},
                                     .filterReverts = std::move(filtered->reversions)};
}

} // namespace kelmora
