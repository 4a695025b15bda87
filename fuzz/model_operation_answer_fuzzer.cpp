#include "app/conversation/client/llm_attempt_record.h"
#include "app/conversation/diagnostics/profile_extraction_failure_diagnostic_store.h"
#include "app/conversation/operations/dialect_detection_operation.h"
#include "app/conversation/operations/paragraph_split_operation.h"
#include "app/conversation/operations/profile_name_extraction.h"
#include "app/conversation/operations/transcript_repair_operation.h"
#include "app/conversation/operations/tutor_text_translation.h"
#include "app/core/model/dialect_card_rules.h"
#include "base/clock.h"
#include "base/text.h"
#include "tests/support/prompt_tables_loaded.h"
#include "tests/support/run_coroutine.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>

namespace {

using namespace kelmora;
using namespace kelmora::test;

// Every completion call answers the fuzzed text, as a model would.
class FixedAnswer final : public LanguageModelCompletions {
public:
    QCoro::Task<RawCompletion> complete(CompletionCall call, LlmCallContext) override
    {
        co_return RawCompletion{.text = text,
                                .rawBody = text,
                                .httpStatus = 200,
                                .operation = call.operation,
                                .requestId = QStringLiteral("llm-1")};
    }
    QString text;
};

// Retries follow one another at once.
class ImmediateClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::fromMSecsSinceEpoch(0, Qt::UTC); }
    std::chrono::milliseconds monotonicNow() const override { return {}; }
    QCoro::Task<void> delay(std::chrono::milliseconds) override { co_return; }
};

class NoAttemptRecords final : public LlmAttemptRecorder {
public:
    QCoro::Task<bool> record(LlmAttemptRecord, LlmCallContext) override { co_return true; }
};

class NoExtractionDiagnostics final : public ProfileExtractionFailureDiagnosticStore {
public:
    QCoro::Task<void> save(ProfileExtractionFailureDiagnostic) override { co_return; }
    QCoro::Task<void> saveAttempt(ProfileExtractionField, QString, LlmAttemptRecord) override { co_return; }
    void recordAccepted(ProfileExtractionAccepted) override { }
    std::optional<QString> rawModelResponseFor(ProfileExtractionField, const QString&) const override { return {}; }
    std::optional<QString> rawProviderResponseFor(ProfileExtractionField, const QString&) const override { return {}; }
    std::optional<int> gatewayResponseStatusFor(ProfileExtractionField, const QString&) const override { return {}; }
    std::optional<QString> llmStageFor(ProfileExtractionField, const QString&) const override { return {}; }
};

const QString learnerMessage = QStringLiteral("I was in the shop and bought some crisps for my flat.");
const QString dictated = QStringLiteral("i go to the shop yesterday and i buyed some crisps");

// The operation the first byte names, answered by the rest.
void runOperation(int operation, const ModelOperationServices& services, const LlmCallContext& context)
{
    switch (operation) {
    case 0: {
        // Any answer ends in a translation or a LanguageModelException.
        try {
            (void)runCoroutine(translateTutorTextWith(services, learnerMessage, context));
        } catch (const LanguageModelException&) {
        }
        return;
    }
    case 1: {
        // A name is trimmed and never blank; no name is an answer too.
        std::optional<QString> name;
        try {
            name = runCoroutine(extractNameWith(services, learnerMessage, context));
        } catch (const LanguageModelException&) {
            return;
        }
        if (name && (name->isEmpty() || *name != text::trim(*name)))
            __builtin_trap();
        return;
    }
    case 2: {
        // Never fails: a failed repair falls back to the raw transcript.
        const TranscriptRepairResult result = runCoroutine(repairTranscriptWith(
            services, {.rawTranscript = dictated, .finalizationId = QStringLiteral("stt-1")}, context));
        if (result.status == TranscriptRepairStatus::fallbackRaw && result.displayTranscript != dictated)
            __builtin_trap();
        return;
    }
    case 3: {
        // Never fails; the pairs of a success are judged as the session judges them.
        const DialectDetectionResult result = runCoroutine(detectDialectWith(
            services, {.appVariety = EnglishDialect::us, .messages = {{.text = learnerMessage}}}, context));
        if (const auto* detected = std::get_if<DialectDetectionSucceeded>(&result)) {
            const std::vector<nlohmann::ordered_json> pairs(detected->pairs.begin(), detected->pairs.end());
            const QList<DialectPairVerdict> verdicts = applyDialectPacket({}, {learnerMessage}, pairs);
            if (verdicts.size() != qsizetype(pairs.size()))
                __builtin_trap();
            for (const DialectPairVerdict& verdict : verdicts)
                (void)verdict.card();
            (void)nextDialectWordKeys({}, verdicts);
        }
        return;
    }
    default: {
        // Never fails; the words stay the text's words.
        const ParagraphSplitResult result = runCoroutine(splitParagraphsWith(services, dictated, context));
        if (result.status != ParagraphSplitStatus::applied && result.text != dictated)
            __builtin_trap();
        return;
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication application(*argc, *argv);
    kelmora::test::loadAppPromptTables();
    return 0;
}

// Any text as the model's answer to a translation, a name extraction, a transcript repair, a
// dialect detection or a paragraph split ends in the operation's result or its
// LanguageModelException; any other exception ends the run.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace kelmora;
    using namespace kelmora::test;
    if (size == 0)
        return 0;
    FixedAnswer completions;
    completions.text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    ImmediateClock clock;
    NoAttemptRecords records;
    NoExtractionDiagnostics diagnostics;
    const ModelOperationServices services{.completions = completions,
                                          .clock = clock,
                                          .attemptRecorder = records,
                                          .profileExtractionFailures = diagnostics,
                                          .learnerLanguage = [] { return Locale(QStringLiteral("de")); }};
    runOperation(data[0] % 5, services, LlmCallContext{}.withLanguageModel(defaultLanguageModelId));
    return 0;
}
