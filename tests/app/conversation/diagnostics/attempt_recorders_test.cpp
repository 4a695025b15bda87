/*
 * Sends failed model attempts through two recorders and checks which store each one reaches, what
 * is written and whether record answers true or false. The fixture joins RoutingLlmAttemptRecorder
 * to an in-memory fake for tutor reply failures and to a real file store for transcripts, so the
 * operation name passed to failedAttempt decides where a record ends up. Write failures come from
 * the fake's flag or from a plain file occupying the support directory's path. One test carries
 * such a failure through LlmOperationBoundary to see the run end, and another checks how error
 * codes map to failure classes.
 */
#include "app/conversation/client/language_model_exception.h"
#include "app/conversation/client/llm_operation_boundary.h"
#include "app/conversation/diagnostics/profile_extraction_failure_diagnostic_store.h"
#include "app/conversation/diagnostics/profile_name_attempt_recorder.h"
#include "app/conversation/diagnostics/routing_llm_attempt_recorder.h"
#include "app/conversation/diagnostics/transcript_repair_diagnostic_store.h"
#include "base/app_support_paths.h"
#include "tests/support/file_lines.h"
#include "tests/support/qt_printers.h"
#include "tests/support/run_coroutine.h"
#include "tests/support/temporary_app_support.h"
#include "tests/support/virtual_clock.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

using namespace std::chrono_literals;

// Keeps saved diagnostics in memory in call order, so a test can read the routed record's members
// directly instead of parsing a file.
class RecordingTutorReplyFailures : public TutorReplyFailureDiagnosticStore {
public:
    QCoro::Task<void> save(TutorReplyFailureDiagnostic diagnostic) override
    {
        // This is a coroutine because of the co_return below, so the throw is stored in the
        // returned task and surfaces when it is awaited. Nothing is appended in that case.
        if (fail)
            throw StateError(QStringLiteral("disk full"));
        saved.append(diagnostic);
        co_return;
    }
    QList<TutorReplyFailureDiagnostic> saved;
    bool fail = false;
};

// Builds the attempt that the recorder tests share. The operation also serves as the stage, and
// leaving out requestId exercises the fallback to the operation id.
LlmAttemptRecord failedAttempt(const QString& operation, std::optional<QString> requestId = std::nullopt)
{
    // elapsed and duration differ on purpose: the tutor reply record is expected to show 2750 ms,
    // which proves it takes elapsed, as duration would give 750.
    return LlmAttemptRecord{.operationId = QStringLiteral("llm-op-42"),
                            .operation = operation,
                            .stage = operation,
                            .attempt = 2,
                            .maxAttempts = 3,
                            .elapsed = 2'750'000us,
                            .duration = 750'000us,
                            .errorCode = QStringLiteral("http_503"),
                            .requestId = requestId,
                            .rawProviderResponse = QStringLiteral("busy"),
                            .gatewayStatus = 503,
                            .parseResult = QStringLiteral("not_reached")};
}

class AttemptRecordersTest : public ::testing::Test {
protected:
    // Members are initialised in declaration order, so appSupport has to come before the members
    // that ask for support paths, and both stores before the recorder that writes to them.
    TemporaryAppSupport appSupport;
    RecordingTutorReplyFailures tutorReplyFailures;
    FileTranscriptRepairDiagnosticStore transcriptRepairs{kelmoraSupportDirectory()};
    RoutingLlmAttemptRecorder recorder{tutorReplyFailures, transcriptRepairs};
    QString transcriptJournal = appSupport.kelmoraFile(FileTranscriptRepairDiagnosticStore::fileName);
};

TEST_F(AttemptRecordersTest, TranslationAndDialectAttemptsBecomeTutorReplyFailureRecords)
{
    // The empty context names no conversation, which is why the first record is expected under the
    // placeholder "outside_conversation".
    EXPECT_TRUE(runCoroutine(recorder.record(failedAttempt(QStringLiteral("dialect_detection")), {})));
    EXPECT_TRUE(
        runCoroutine(recorder.record(failedAttempt(QStringLiteral("tutor_translation"), QStringLiteral("llm-7")),
                                     LlmCallContext{}.withDiagnosticConversation(QStringLiteral("anna")))));
    ASSERT_EQ(tutorReplyFailures.saved.size(), 2);

    const TutorReplyFailureDiagnostic& outside = tutorReplyFailures.saved[0];
    EXPECT_EQ(outside.conversationId, QStringLiteral("outside_conversation"));
    EXPECT_EQ(outside.requestId, QStringLiteral("llm-op-42")) << "the operation id stands in for a missing request id";
    // Comparing the whole dump pins key order and explicit nulls as well as values. The attempt
    // number 2 becomes attemptsPerformed, and the single status 503 fills both the gateway and the
    // provider member.
    EXPECT_EQ(
        outside.toJson().dump(),
        R"({"event":"attemptFailed","conversationId":"outside_conversation","failureClass":"http",)"
        R"("failureStage":"initial","failureCode":"http_503","attemptsPerformed":2,"gatewayCalls":1,"durationMs":2750,)"
        R"("gatewayResponseStatus":503,"rawInitialResponse":null,"repairInstructionSent":null,"rawRepairResponse":null,)"
        R"("rawProviderResponse":"busy","providerResponseStatus":503,"llmStage":"dialect_detection",)"
        R"("languageModel":null,"requestId":"llm-op-42"})");

    EXPECT_EQ(tutorReplyFailures.saved[1].conversationId, QStringLiteral("anna"));
    EXPECT_EQ(tutorReplyFailures.saved[1].requestId, QStringLiteral("llm-7"));
    // Neither operation may touch the transcript store, so its journal must not even have been
    // created.
    EXPECT_FALSE(QFile::exists(transcriptJournal));
}

TEST_F(AttemptRecordersTest, TranscriptAttemptsBecomeModelAttemptLinesAndOthersAreNotWritten)
{
    EXPECT_TRUE(runCoroutine(recorder.record(failedAttempt(QStringLiteral("transcript_repair")), {})));
    EXPECT_TRUE(runCoroutine(recorder.record(failedAttempt(QStringLiteral("paragraph_split")), {})));
    // The last two operations belong to neither store here, yet record still answers true: having
    // nothing to write does not count as a failed write.
    EXPECT_TRUE(runCoroutine(recorder.record(failedAttempt(QStringLiteral("profile_name")), {})));
    EXPECT_TRUE(runCoroutine(recorder.record(failedAttempt(QStringLiteral("tutor_reply")), {})));
    const QList<QByteArray> lines = fileLines(transcriptJournal);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(
        lines[0].startsWith(R"({"kind":"llm_attempt","operationId":"llm-op-42","operation":"transcript_repair")"));
    EXPECT_TRUE(lines[1].contains(R"("operation":"paragraph_split")"));
    EXPECT_TRUE(tutorReplyFailures.saved.isEmpty());
}

TEST_F(AttemptRecordersTest, FailedWritesAnswerFalse)
{
    // The fake's StateError must not escape from record; it is turned into false.
    tutorReplyFailures.fail = true;
    EXPECT_FALSE(runCoroutine(recorder.record(failedAttempt(QStringLiteral("tutor_translation")), {})));
    // Opening for writing creates a plain file where the directory belongs, so the journal has no
    // folder to be written in. This works only while the directory does not exist, and the earlier
    // call went to the in-memory fake.
    QFile blocker(kelmoraSupportDirectory());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    EXPECT_FALSE(runCoroutine(recorder.record(failedAttempt(QStringLiteral("transcript_repair")), {})));
}

TEST_F(AttemptRecordersTest, UnwritableJournalStopsATranscriptRepairAfterItsFirstFailure)
{
    QFile blocker(kelmoraSupportDirectory());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    VirtualClock clock;
    LlmOperationBoundary boundary(clock);
    int attempts = 0;
    const std::function<QCoro::Task<int>(LlmAttemptContext)> attempt
        = [&attempts](LlmAttemptContext) -> QCoro::Task<int> {
        ++attempts;
        throw LanguageModelException(LanguageModelFailure{.code = QStringLiteral("worker_timeout")});
        // Never reached, but the co_return makes the lambda a coroutine, so its exception travels
        // in the task rather than out of the call itself.
        co_return 0;
    };
    const auto state = runCoroutine(boundary.run(LlmRun<int>{
        .attempt = attempt, .operation = QStringLiteral("transcript_repair"), .recorder = recorder, .context = {}}));
    // std::get throws if the run ended in another state. With a single attempt counted, the run
    // stopped on the failed recording instead of trying again.
    EXPECT_EQ(std::get<LlmFailed>(state).reason, LlmFailureReason::recorderFailed);
    EXPECT_EQ(attempts, 1);
}

TEST(LlmFailureClassOf, FirstMatchingRuleWins)
{
    // The near misses matter: "http_x" has no number but is still http, and
    // "invalid_transcript_repair" is productValidation although two other "invalid_" codes are
    // decoding. A missing code falls to productValidation too.
    const QList<QPair<std::optional<QString>, TutorReplyFailureClass>> cases{
        {QStringLiteral("worker_timeout"), TutorReplyFailureClass::timeout},
        {QStringLiteral("http_503"), TutorReplyFailureClass::http},
        {QStringLiteral("http_x"), TutorReplyFailureClass::http},
        {QStringLiteral("invalid_json"), TutorReplyFailureClass::decoding},
        {QStringLiteral("invalid_model_response"), TutorReplyFailureClass::decoding},
        {QStringLiteral("worker_transport"), TutorReplyFailureClass::transport},
        {QStringLiteral("missing_tutor_reply_fields"), TutorReplyFailureClass::productValidation},
        {QStringLiteral("invalid_transcript_repair"), TutorReplyFailureClass::productValidation},
        {std::nullopt, TutorReplyFailureClass::productValidation},
    };
    for (const auto& [code, failureClass] : cases)
        EXPECT_EQ(llmFailureClassOf(code), failureClass) << code.value_or(QStringLiteral("none")).toStdString();
}

TEST(ProfileNameAttemptRecorder, WritesTheAttemptWithTheExtractionsInput)
{
    TemporaryAppSupport appSupport;
    FileProfileExtractionFailureDiagnosticStore store(kelmoraSupportDirectory());
    // The attempt record has no member for the user's text, so the recorder is given it at
    // construction and adds it to what it writes.
    ProfileNameAttemptRecorder recorder(store, QStringLiteral("I am Ola"));
    EXPECT_TRUE(runCoroutine(recorder.record(failedAttempt(QStringLiteral("profile_name")), {})));
    const QList<QByteArray> lines
        = fileLines(appSupport.kelmoraFile(FileProfileExtractionFailureDiagnosticStore::fileName));
    ASSERT_EQ(lines.size(), 1);
    // The attempt's "busy" is a provider response, so rawModelResponse stays null, and the error
    // code serves as the reason.
    EXPECT_TRUE(
        lines[0].startsWith(R"({"field":"name","input":"I am Ola","rawModelResponse":null,"reason":"http_503")"));

    // The first write left a real directory at this path. It has to go before a plain file can be
    // opened there to make the second write fail.
    QFile::remove(appSupport.kelmoraFile(FileProfileExtractionFailureDiagnosticStore::fileName));
    QDir(kelmoraSupportDirectory()).removeRecursively();
    QFile blocker(kelmoraSupportDirectory());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    EXPECT_FALSE(runCoroutine(recorder.record(failedAttempt(QStringLiteral("profile_name")), {})));
}

} // namespace
} // namespace kelmora::test
