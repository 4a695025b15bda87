/*
 * Checks how a failed tutor reply or dialect detection is turned into a diagnostic record, a log
 * line and the failure class shown on the screen. The error travels as an exception_ptr, and the
 * records object reads class, code, stage, status and the model's texts out of it, adding the
 * conversation id it was built with. Most tests compare the built record without saving it; the
 * last one goes through the store and looks at the returned answer.
 */
#include "app/conversation/session/conversation_state.h"
#include "app/conversation/session/tutor_reply_failure_records.h"
#include "tests/app/conversation/session/conversation_session_fixture.h"

namespace kelmora::test {
namespace {

// The duration is not a whole number of milliseconds on purpose: 2,345,678 microseconds appear as
// duration_ms=2345 in the log line, so the rest is cut off and not rounded up.
LlmAttemptRecord attemptOf(std::exception_ptr error, int attempt = 1)
{
    return LlmAttemptRecord{.attempt = attempt, .elapsed = std::chrono::microseconds(2'345'678), .error = error};
}

// One error and what its record must say. A failure in the repair stage is expected to count two
// gateway calls, one in the initial stage a single call.
struct ErrorCase {
    const char* name;
    std::exception_ptr error;
    TutorReplyFailureClass failureClass;
    QString code;
    TutorReplyFailureStage stage;
    qint64 gatewayCalls;
    std::optional<int> gatewayStatus;
};

TEST(TutorReplyFailureRecordsTest, AnAttemptsRecordReadsClassCodeStageAndStatusFromItsError)
{
    // An error that is not a model failure falls back to transport and unknown_failure. A status
    // may come from the failure itself (504) or be read from the code, as http_503 gives 503. The
    // code can outweigh the status: worker_timeout with 504 is a timeout, not an http failure. For
    // a failed repair the reason underneath becomes the code, so the record says
    // invalid_tutor_reply.
    const ErrorCase cases[] = {
        {"not a model failure", std::make_exception_ptr(StateError(QStringLiteral("odd"))),
         TutorReplyFailureClass::transport, "unknown_failure", TutorReplyFailureStage::initial, 1, std::nullopt},
        {"status only in the code", std::make_exception_ptr(modelFailure(QStringLiteral("http_503"))),
         TutorReplyFailureClass::http, "http_503", TutorReplyFailureStage::initial, 1, 503},
        {"failed repair",
         std::make_exception_ptr(modelFailure(QStringLiteral("tutor_reply_repair_failed"),
                                              {.reason = QStringLiteral("invalid_tutor_reply")})),
         TutorReplyFailureClass::productValidation, "invalid_tutor_reply", TutorReplyFailureStage::repair, 2,
         std::nullopt},
        {"time-out with a status",
         std::make_exception_ptr(modelFailure(QStringLiteral("worker_timeout"), {.httpStatus = 504})),
         TutorReplyFailureClass::timeout, "worker_timeout", TutorReplyFailureStage::initial, 1, 504},
        {"missing fields", std::make_exception_ptr(modelFailure(QStringLiteral("missing_tutor_reply_fields"))),
         TutorReplyFailureClass::missingRequiredFields, "missing_tutor_reply_fields", TutorReplyFailureStage::initial,
         1, std::nullopt},
        {"unreadable answer", std::make_exception_ptr(modelFailure(QStringLiteral("invalid_model_response"))),
         TutorReplyFailureClass::decoding, "invalid_model_response", TutorReplyFailureStage::initial, 1, std::nullopt},
    };
    RecordingFailureRecords store;
    const TutorReplyFailureRecords records(store, QStringLiteral("mila"));
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The attempt number 2 is passed in to show that attemptsPerformed follows the attempt and
        // is not a constant.
        const TutorReplyFailureDiagnostic record
            = records.attemptRecord(attemptOf(c.error, 2), QStringLiteral("mila-1-1"));
        EXPECT_EQ(record.event, TutorReplyFailureEvent::attemptFailed);
        EXPECT_EQ(record.failureClass, c.failureClass);
        EXPECT_EQ(record.failureCode, c.code);
        EXPECT_EQ(record.failureStage, c.stage);
        EXPECT_EQ(record.gatewayCalls, c.gatewayCalls);
        EXPECT_EQ(record.gatewayResponseStatus, c.gatewayStatus);
        // The same expected value as for the gateway: the two status fields are filled alike, and
        // both stay empty when the error has no status.
        EXPECT_EQ(record.providerResponseStatus, c.gatewayStatus);
        EXPECT_EQ(record.attemptsPerformed, 2);
        EXPECT_EQ(record.requestId, QStringLiteral("mila-1-1"));
        EXPECT_EQ(record.conversationId, QStringLiteral("mila"));
    }
}

TEST(TutorReplyFailureRecordsTest, TheScreensClassComesFromTheFailureOrTheCodeAndNothingElse)
{
    // A TutorReplyFailure already carries its class, which is taken over without looking at a
    // code.
    EXPECT_EQ(
        tutorReplyFailureClassFor(std::make_exception_ptr(TutorReplyFailure(TutorReplyFailureClass::dataPersistence))),
        TutorReplyFailureClass::dataPersistence);
    EXPECT_EQ(tutorReplyFailureClassFor(std::make_exception_ptr(modelFailure(QStringLiteral("worker_transport")))),
              TutorReplyFailureClass::transport);
    // The exception's own code decides, not the one underneath.
    EXPECT_EQ(tutorReplyFailureClassFor(std::make_exception_ptr(modelFailure(
                  QStringLiteral("tutor_reply_repair_failed"), {.reason = QStringLiteral("worker_timeout")}))),
              TutorReplyFailureClass::productValidation);
    // Unlike attemptRecord(), which files such an error under transport, this function answers
    // with no class, so a caller has to deal with the empty case.
    EXPECT_EQ(tutorReplyFailureClassFor(std::make_exception_ptr(StateError(QStringLiteral("odd")))), std::nullopt);
}

TEST(TutorReplyFailureRecordsTest, TheModelsTextsTravelIntoTheRecordAndTheExceptionsRequestIdWins)
{
    RecordingFailureRecords store;
    const TutorReplyFailureRecords records(store, QStringLiteral("mila"));
    // Each text has its own value, so a mix-up between two fields of the record would show.
    const auto error = std::make_exception_ptr(modelFailure(QStringLiteral("tutor_reply_repair_failed"),
                                                            {.reason = QStringLiteral("invalid_json"),
                                                             .candidateContent = QStringLiteral("first"),
                                                             .repairInstructionSent = QStringLiteral("fix it"),
                                                             .rawRepairResponse = QStringLiteral("second"),
                                                             .rawProviderResponse = QStringLiteral("{body}"),
                                                             .operation = QStringLiteral("tutor_repair"),
                                                             .requestId = QStringLiteral("req-7"),
                                                             .languageModel = QStringLiteral("deepseek-flash")}));
    // Two request ids compete here: req-7 inside the exception and mila-1-1 from the reply. The
    // exception's id names the request that failed, so it wins; the reply's id is used when the
    // exception has none, as in the attempt records above.
    const TutorReplyFailureDiagnostic record
        = records.turnRecord({.error = error,
                              .failureClass = TutorReplyFailureClass::productValidation,
                              .attempts = 1,
                              .replyRequestId = QStringLiteral("mila-1-1")});
    // A record for the whole turn, as opposed to a single attempt, is marked as retriesExhausted.
    EXPECT_EQ(record.event, TutorReplyFailureEvent::retriesExhausted);
    EXPECT_EQ(record.requestId, QStringLiteral("req-7"));
    // Some names change on the way: candidateContent becomes rawInitialResponse, and operation
    // becomes llmStage.
    EXPECT_EQ(record.rawInitialResponse, QStringLiteral("first"));
    EXPECT_EQ(record.repairInstructionSent, QStringLiteral("fix it"));
    EXPECT_EQ(record.rawRepairResponse, QStringLiteral("second"));
    EXPECT_EQ(record.rawProviderResponse, QStringLiteral("{body}"));
    EXPECT_EQ(record.llmStage, QStringLiteral("tutor_repair"));
    EXPECT_EQ(record.languageModel, QStringLiteral("deepseek-flash"));
}

TEST(TutorReplyFailureRecordsTest, DetectionRecordsNameTheirStageAndDefaultToProductValidation)
{
    RecordingFailureRecords store;
    const TutorReplyFailureRecords records(store, QStringLiteral("mila"));
    // The same failure goes to both methods below, so the differences between the two records come
    // from the method and not from the error.
    const DetectionFailure storeFailure{.error = std::make_exception_ptr(ScriptedStateSaver::diskFull()),
                                        .detectionRequestId = QStringLiteral("mila-9-3")};
    const TutorReplyFailureDiagnostic failed = records.detectionRecord(storeFailure);
    // The error is a full disk and no model failure, yet a detection record does not fall back to
    // transport as an attempt record does.
    EXPECT_EQ(failed.failureClass, TutorReplyFailureClass::productValidation);
    EXPECT_EQ(failed.llmStage, QStringLiteral("dialect_detection"));
    EXPECT_EQ(failed.requestId, QStringLiteral("mila-9-3"));
    const TutorReplyFailureDiagnostic notSaved = records.detectionSaveRecord(storeFailure);
    EXPECT_EQ(notSaved.event, TutorReplyFailureEvent::dataSaveFailed);
    // A failed save is filed as dataPersistence with the matching code. The gateway status stays
    // empty, since no gateway answer was the cause.
    EXPECT_EQ(notSaved.failureClass, TutorReplyFailureClass::dataPersistence);
    EXPECT_EQ(notSaved.failureCode, QStringLiteral("data_persistence"));
    EXPECT_EQ(notSaved.gatewayResponseStatus, std::nullopt);
    EXPECT_EQ(notSaved.attemptsPerformed, 1);
}

TEST(TutorReplyFailureRecordsTest, TheLogLineListsEveryFieldInItsOrder)
{
    RecordingFailureRecords store;
    const TutorReplyFailureRecords records(store, QStringLiteral("mila"));
    const TutorReplyFailureDiagnostic attempt = records.attemptRecord(
        attemptOf(std::make_exception_ptr(modelFailure(QStringLiteral("http_503")))), QStringLiteral("mila-1-1"));
    // The whole line is compared, so a field that is added, renamed or moved breaks this test. The
    // status 503 was read from the code http_503. final_class comes from the second argument and
    // reads none when that is empty.
    EXPECT_EQ(tutorReplyFailureLogLine(attempt, std::nullopt),
              QStringLiteral("event=attemptFailed conversation=mila request=mila-1-1 class=http attempt=1 attempts=1 "
                             "duration_ms=2345 gateway_status=503 stage=initial code=http_503 gateway_calls=1 "
                             "final_class=none"));
    // A copy, so that only the status differs. With the status removed the line says
    // gateway_status=none although the code is still http_503: the line prints the record's fields
    // and does not work the status out again.
    TutorReplyFailureDiagnostic final = attempt;
    final.gatewayResponseStatus.reset();
    EXPECT_TRUE(tutorReplyFailureLogLine(final, TutorReplyFailureClass::http)
                    .endsWith(QStringLiteral("gateway_status=none stage=initial code=http_503 gateway_calls=1 "
                                             "final_class=http")));
}

TEST(TutorReplyFailureRecordsTest, RecordingAnswersWhetherTheRecordWasKept)
{
    RecordingFailureRecords store;
    const TutorReplyFailureRecords records(store, QStringLiteral("mila"));
    const auto error = std::make_exception_ptr(modelFailure(QStringLiteral("worker_transport")));
    EXPECT_TRUE(runCoroutine(records.attemptFailed(attemptOf(error), QStringLiteral("id"))));
    // From here the store refuses records. The caller gets false instead of an exception, so a
    // failed diagnostic cannot replace the failure it was meant to describe.
    store.failing = true;
    EXPECT_FALSE(runCoroutine(records.attemptFailed(attemptOf(error), QStringLiteral("id"))));
    // Still the one record from the first call; the refused one left nothing behind.
    EXPECT_EQ(store.saved.size(), 1);
}

} // namespace
} // namespace kelmora::test
