/*
 * Checks how LlmOperationBoundary retries one model operation and how LlmFailureClassifier sorts
 * the errors behind those decisions. ScriptedAttempts supplies the errors, ScriptedRecorder keeps
 * the records it is offered, and the attempts share one VirtualClock with the boundary, so the
 * waits between attempts are simulated. A typical test starts a run, moves the clock, lets pending
 * events run and then compares the final state with the records. The classifier tests need no
 * clock and pass exception pointers straight to the static functions.
 */
#include "app/conversation/client/language_model_exception.h"
#include "app/conversation/client/llm_operation_boundary.h"
#include "tests/support/pending_events.h"
#include "tests/support/qt_printers.h"
#include "tests/support/run_coroutine.h"
#include "tests/support/task_probe.h"
#include "tests/support/virtual_clock.h"

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

using namespace std::chrono_literals;

// Packs the failure into an exception_ptr without throwing it here, which is the form the scripts
// queue and the classifier takes.
std::exception_ptr modelFailure(LanguageModelFailure failure)
{
    return std::make_exception_ptr(LanguageModelException(std::move(failure)));
}

std::exception_ptr withCode(const QString& code)
{
    return modelFailure(LanguageModelFailure{.code = code});
}

// A record is stored with its context before the answer is chosen, so a refused record can still
// be inspected. Without scripted answers the recorder accepts, which lets a run go on to its next
// attempt; a false answer ends the run.
class ScriptedRecorder : public LlmAttemptRecorder {
public:
    QCoro::Task<bool> record(LlmAttemptRecord record, LlmCallContext context) override
    {
        records.append(record);
        contexts.append(context);
        co_return answers.isEmpty() ? true : answers.takeFirst();
    }
    QList<LlmAttemptRecord> records;
    QList<LlmCallContext> contexts;
    QList<bool> answers;
};

// Attempts that fail with the scripted errors in turn, then succeed with their number.
class ScriptedAttempts {
public:
    explicit ScriptedAttempts(QList<std::exception_ptr> failures, VirtualClock& clock)
        : failures_(std::move(failures))
        , clock_(&clock)
    {
    }

    // The returned function holds a pointer to this object and uses it again after the delay, so
    // the object must outlive the run. A call counts itself, spends attemptDuration on the clock,
    // then throws the next scripted error or returns its number: with one scripted error, call 1
    // throws and call 2 returns 2.
    std::function<QCoro::Task<int>(LlmAttemptContext)> function()
    {
        return [this](LlmAttemptContext context) -> QCoro::Task<int> {
            previousErrorCounts.append(int(context.previousErrors.size()));
            ++calls;
            // With a zero duration no delay is awaited, so a call finishes without the clock
            // having to move.
            if (attemptDuration > 0ms)
                co_await clock_->delay(attemptDuration);
            // takeFirst removes the error before it is thrown, so each one is used once and an
            // empty list means success.
            if (!failures_.isEmpty())
                std::rethrow_exception(failures_.takeFirst());
            co_return calls;
        };
    }

    int calls = 0;
    QList<int> previousErrorCounts;
    std::chrono::milliseconds attemptDuration{0};

private:
    QList<std::exception_ptr> failures_;
    VirtualClock* clock_;
};

class LlmOperationBoundaryTest : public ::testing::Test {
protected:
    // Context and id are fixed so that the records can be compared with them. A test that needs a
    // hook, or no id, changes the returned LlmRun before starting it.
    LlmRun<int> run(ScriptedAttempts& attempts, LlmRetryPolicy policy = LlmRetryPolicy::standard())
    {
        return LlmRun<int>{.attempt = attempts.function(),
                           .operation = QStringLiteral("tutor_translation"),
                           .recorder = recorder,
                           .context = LlmCallContext{}.withDiagnosticConversation(QStringLiteral("anna")),
                           .operationId = QStringLiteral("llm-op-7"),
                           .policy = std::move(policy)};
    }

    // Runs to the end, advancing the clock through every wait.
    LlmOperationState<int> finish(LlmRun<int> request)
    {
        TaskProbe<LlmOperationState<int>> probe(boundary.run(std::move(request)));
        // The step limit keeps a run that does not end from hanging the test. Ten steps give 20
        // virtual seconds, well above the two waits of 2 s that the standard policy makes.
        for (int step = 0; step < 10 && !probe.isDone(); ++step) {
            clock.advance(2s);
            runPendingEvents();
        }
        return probe.takeValue();
    }

    // std::get throws bad_variant_access if the run did not end as failed, which fails the test.
    // The reference points into the given state, so that state must stay alive while it is used.
    static const LlmFailed& failedOf(const LlmOperationState<int>& state) { return std::get<LlmFailed>(state); }

    // The clock comes before the boundary because the boundary is built from it, and members are
    // initialised in declaration order.
    VirtualClock clock;
    ScriptedRecorder recorder;
    LlmOperationBoundary boundary{clock};
};

TEST_F(LlmOperationBoundaryTest, ThreeRetryableFailuresExhaustTheStandardPolicyWithTwoWaits)
{
    ScriptedAttempts attempts({withCode(QStringLiteral("worker_timeout")), withCode(QStringLiteral("http_503")),
                               withCode(QStringLiteral("invalid_json"))},
                              clock);
    // The first attempt already runs while the task is created, before any clock step or event, as
    // the next check shows.
    TaskProbe<LlmOperationState<int>> probe(boundary.run(run(attempts)));
    EXPECT_EQ(attempts.calls, 1);
    // 1999 ms and then 1 ms bracket the wait: one millisecond short must not start attempt 2, the
    // full 2000 ms must.
    clock.advance(1999ms);
    runPendingEvents();
    EXPECT_EQ(attempts.calls, 1) << "the second attempt waits two seconds";
    clock.advance(1ms);
    runPendingEvents();
    EXPECT_EQ(attempts.calls, 2);
    clock.advance(2s);
    runPendingEvents();
    ASSERT_TRUE(probe.isDone());

    const LlmFailed& failed = failedOf(probe.value());
    EXPECT_EQ(failed.reason, LlmFailureReason::exhausted);
    EXPECT_EQ(failed.reference.attempts, 3);
    // Each attempt is told the errors before it, so the third one sees two.
    EXPECT_EQ(attempts.previousErrorCounts, (QList<int>{0, 1, 2}));
    ASSERT_EQ(recorder.records.size(), 3);
    EXPECT_EQ(recorder.records[0].errorCode, QStringLiteral("worker_timeout"));
    EXPECT_EQ(recorder.records[1].gatewayStatus, 503) << "the status is read from an http_ code";
    EXPECT_EQ(recorder.records[2].parseResult, QStringLiteral("rejected:invalid_json"));
    // A timeout brought no answer to parse, so its record says not_reached, whereas invalid_json
    // stands for an answer that arrived and was rejected.
    EXPECT_EQ(recorder.records[0].parseResult, QStringLiteral("not_reached"));
    EXPECT_EQ(recorder.contexts[0].conversationId(), QStringLiteral("anna"));
    try {
        // Rethrowing makes the code inside the exception_ptr readable. An error of another type
        // would pass the catch and fail the test.
        std::rethrow_exception(failed.error);
    } catch (const LanguageModelException& error) {
        EXPECT_EQ(error.code(), QStringLiteral("invalid_json")) << "the last attempt's error";
    }
}

TEST_F(LlmOperationBoundaryTest, RecordsCarryTheRunTheAttemptAndItsTimes)
{
    // The failure brings its own operation, reason and request id, so the checks below show where
    // each record field comes from: operation stays tutor_translation from the run, while stage
    // becomes tutor_repair from the failure.
    ScriptedAttempts attempts({modelFailure(LanguageModelFailure{.code = QStringLiteral("tutor_reply_repair_failed"),
                                                                 .reason = QStringLiteral("worker_transport"),
                                                                 .rawProviderResponse = QStringLiteral("{}"),
                                                                 .operation = QStringLiteral("tutor_repair"),
                                                                 .requestId = QStringLiteral("llm-5")})},
                              clock);
    // With 250 ms per attempt, the first lasts from 0 to 250 ms, the wait ends at 2250 ms and the
    // second ends at 2500 ms. That is why duration stays 250 ms while elapsed grows.
    attempts.attemptDuration = 250ms;
    const QDateTime start = clock.now();
    const auto state = finish(run(attempts));
    const auto& success = std::get<LlmSuccess<int>>(state);
    // The value is the call number, so 2 shows that it came from the second attempt.
    EXPECT_EQ(success.value, 2);
    ASSERT_EQ(success.attempts.size(), 2);
    ASSERT_EQ(recorder.records.size(), 1) << "the accepted attempt is not offered";

    const LlmAttemptRecord& failedRecord = success.attempts[0];
    EXPECT_EQ(failedRecord.operationId, QStringLiteral("llm-op-7"));
    EXPECT_EQ(failedRecord.operation, QStringLiteral("tutor_translation"));
    EXPECT_EQ(failedRecord.stage, QStringLiteral("tutor_repair"));
    EXPECT_EQ(failedRecord.attempt, 1);
    EXPECT_EQ(failedRecord.maxAttempts, 3);
    EXPECT_EQ(failedRecord.startedAt, start);
    EXPECT_EQ(failedRecord.duration, 250ms);
    EXPECT_EQ(failedRecord.elapsed, 250ms);
    EXPECT_EQ(failedRecord.errorCode, QStringLiteral("worker_transport")) << "the reason before the code";
    EXPECT_EQ(failedRecord.requestId, QStringLiteral("llm-5"));
    EXPECT_EQ(failedRecord.rawProviderResponse, QStringLiteral("{}"));
    // Neither the code nor the reason has the http_ form, so there is no status to derive.
    EXPECT_FALSE(failedRecord.gatewayStatus);
    EXPECT_TRUE(failedRecord.error);

    const LlmAttemptRecord& accepted = success.attempts[1];
    EXPECT_EQ(accepted.attempt, 2);
    // An accepted attempt has no failure that names an operation, so its stage is the operation of
    // the run.
    EXPECT_EQ(accepted.stage, QStringLiteral("tutor_translation"));
    EXPECT_EQ(accepted.parseResult, QStringLiteral("accepted"));
    EXPECT_FALSE(accepted.errorCode);
    EXPECT_FALSE(accepted.error);
    EXPECT_EQ(accepted.startedAt, start.addMSecs(2250));
    EXPECT_EQ(accepted.duration, 250ms);
    EXPECT_EQ(accepted.elapsed, 2500ms) << "from the start of the run";
}

TEST_F(LlmOperationBoundaryTest, NotRetryableFailureEndsAfterOneRecord)
{
    // One scripted error is enough: a wrong retry would succeed and turn the state into
    // LlmSuccess.
    ScriptedAttempts attempts({withCode(QStringLiteral("http_404"))}, clock);
    const auto state = finish(run(attempts));
    EXPECT_EQ(failedOf(state).reason, LlmFailureReason::notRetryable);
    EXPECT_EQ(attempts.calls, 1);
    EXPECT_EQ(recorder.records.size(), 1);
}

TEST_F(LlmOperationBoundaryTest, DailyLimitRefusalIsAPolicyAnswerWithoutARecord)
{
    // The scope sets this apart from a plain http_429, which the classifier table expects to be
    // notRetryable. The attempt still counts in the reference although no record is offered.
    ScriptedAttempts attempts({modelFailure(LanguageModelFailure{.code = QStringLiteral("http_429"),
                                                                 .dailyLimitScope = DailyLimitScope::device})},
                              clock);
    const auto state = finish(run(attempts));
    EXPECT_EQ(failedOf(state).reason, LlmFailureReason::policyAnswer);
    EXPECT_EQ(failedOf(state).reference.attempts, 1);
    EXPECT_TRUE(recorder.records.isEmpty());
}

TEST_F(LlmOperationBoundaryTest, PolicyBlockTurnsAnyFailureIntoAPolicyAnswer)
{
    ScriptedAttempts attempts({withCode(QStringLiteral("worker_timeout"))}, clock);
    LlmRun<int> request = run(attempts);
    // Without this hook worker_timeout would be retried, as the exhaustion test shows, so the
    // policy answer must come from the hook.
    request.policyBlocked = [] { return true; };
    EXPECT_EQ(failedOf(finish(std::move(request))).reason, LlmFailureReason::policyAnswer);
    EXPECT_TRUE(recorder.records.isEmpty());
}

TEST_F(LlmOperationBoundaryTest, RecorderThatCannotStoreEndsTheRunAlthoughAttemptsRemain)
{
    ScriptedAttempts attempts({withCode(QStringLiteral("worker_timeout"))}, clock);
    // The policy allows three attempts and the next one would succeed, so a call count of 1 proves
    // that the refusal itself ended the run.
    recorder.answers = {false};
    const auto state = finish(run(attempts));
    EXPECT_EQ(failedOf(state).reason, LlmFailureReason::recorderFailed);
    EXPECT_EQ(attempts.calls, 1);
}

TEST_F(LlmOperationBoundaryTest, OtherErrorsAreRetriedAsUnknownFailures)
{
    // A StateError has neither a code nor an operation, so the record takes unknown_failure and
    // uses the operation of the run as its stage.
    ScriptedAttempts attempts({std::make_exception_ptr(StateError(QStringLiteral("boom")))}, clock);
    const auto state = finish(run(attempts));
    ASSERT_TRUE(std::holds_alternative<LlmSuccess<int>>(state));
    ASSERT_EQ(recorder.records.size(), 1);
    EXPECT_EQ(recorder.records[0].errorCode, QStringLiteral("unknown_failure"));
    EXPECT_EQ(recorder.records[0].parseResult, QStringLiteral("not_reached"));
    EXPECT_EQ(recorder.records[0].stage, QStringLiteral("tutor_translation"));
}

TEST_F(LlmOperationBoundaryTest, RejectedAnswerWithRepairInstructionIsAParserRejection)
{
    ScriptedAttempts attempts({modelFailure(LanguageModelFailure{.code = QStringLiteral("invalid_tutor_reply"),
                                                                 .repairInstruction = QStringLiteral("Fix it.")})},
                              clock);
    // The state is dropped because the record is what matters; the second attempt succeeds and
    // offers none.
    finish(run(attempts));
    ASSERT_EQ(recorder.records.size(), 1);
    EXPECT_EQ(recorder.records[0].parseResult, QStringLiteral("rejected:invalid_tutor_reply"));
}

TEST_F(LlmOperationBoundaryTest, ParagraphSplitPolicyTriesOnceWithoutWaiting)
{
    ScriptedAttempts attempts({withCode(QStringLiteral("worker_timeout"))}, clock);
    // No clock step follows, so the run has to end by itself after the timeout that the standard
    // policy would retry.
    TaskProbe<LlmOperationState<int>> probe(boundary.run(run(attempts, LlmRetryPolicy::paragraphSplit())));
    runPendingEvents();
    ASSERT_TRUE(probe.isDone());
    EXPECT_EQ(failedOf(probe.value()).reason, LlmFailureReason::exhausted);
    EXPECT_EQ(recorder.records.size(), 1);
    // A leftover delay would mean that a wait was scheduled after the last attempt.
    EXPECT_EQ(clock.pendingDelayCount(), 0);
}

TEST_F(LlmOperationBoundaryTest, CancellationDuringTheWaitStopsBeforeTheNextAttempt)
{
    ScriptedAttempts attempts({withCode(QStringLiteral("worker_timeout"))}, clock);
    // The hook captures both variables by reference. They are declared before the probe, so they
    // outlive the task it holds.
    bool keepGoing = true;
    int questions = 0;
    LlmRun<int> request = run(attempts);
    request.shouldContinue = [&] {
        ++questions;
        return keepGoing;
    };
    TaskProbe<LlmOperationState<int>> probe(boundary.run(std::move(request)));
    EXPECT_EQ(questions, 1) << "asked before the wait";
    // Changed while the run is waiting: the second question comes after the two seconds but before
    // attempt 2, so the call count stays 1.
    keepGoing = false;
    clock.advance(2s);
    runPendingEvents();
    ASSERT_TRUE(probe.isDone());
    EXPECT_EQ(failedOf(probe.value()).reason, LlmFailureReason::cancelled);
    EXPECT_EQ(attempts.calls, 1);
    EXPECT_EQ(questions, 2);
}

TEST_F(LlmOperationBoundaryTest, PolicyWithoutAttemptsIsAStateError)
{
    ScriptedAttempts attempts({}, clock);
    // An exception thrown inside a QCoro task is stored there and surfaces when the task is
    // awaited, so EXPECT_THROW needs runCoroutine around the run.
    EXPECT_THROW(runCoroutine(boundary.run(run(attempts, LlmRetryPolicy{QStringLiteral("none"), 0, 0ms, {}}))),
                 StateError);
}

TEST_F(LlmOperationBoundaryTest, RunsWithoutAnIdGetIncreasingIds)
{
    // http_400 ends a run after one attempt, so each run uses up one error and leaves one record.
    ScriptedAttempts attempts({withCode(QStringLiteral("http_400")), withCode(QStringLiteral("http_400"))}, clock);
    LlmRun<int> first = run(attempts);
    first.operationId.reset();
    LlmRun<int> second = run(attempts);
    second.operationId.reset();
    finish(std::move(first));
    finish(std::move(second));
    ASSERT_EQ(recorder.records.size(), 2);
    EXPECT_TRUE(recorder.records[0].operationId.startsWith(QStringLiteral("llm-op-")));
    // mid(7) drops the seven characters of the prefix so that numbers are compared; as text,
    // llm-op-10 would sort before llm-op-9.
    EXPECT_LT(recorder.records[0].operationId.mid(7).toLongLong(), recorder.records[1].operationId.mid(7).toLongLong());
}

struct ClassifyCase {
    const char* name;
    std::exception_ptr error;
    LlmFailureKind kind;
};

// GoogleTest finds this function by argument-dependent lookup, so it must stay in the namespace of
// ClassifyCase. Without it a failing row would be printed as bytes instead of its name.
void PrintTo(const ClassifyCase& classifyCase, std::ostream* out)
{
    *out << classifyCase.name;
}

class LlmFailureClassifierTest : public ::testing::TestWithParam<ClassifyCase> { };

TEST_P(LlmFailureClassifierTest, Classifies)
{
    EXPECT_EQ(LlmFailureClassifier::classify(GetParam().error), GetParam().kind);
}

// For this code the reason decides the kind: http_404 gives notRetryable, http_502 gives
// retryable, and no reason gives notRetryable.
std::exception_ptr repairFailed(std::optional<QString> reason)
{
    return modelFailure(LanguageModelFailure{.code = QStringLiteral("tutor_reply_repair_failed"), .reason = reason});
}

// Several rows sit on the edges of the rules: http_499 is notRetryable but http_500 retryable,
// http_429 is a policyAnswer only with a scope, and invalid_input turns retryable once a repair
// instruction comes with it.
INSTANTIATE_TEST_SUITE_P(
    Failures, LlmFailureClassifierTest,
    ::testing::Values(
        ClassifyCase{"other error", std::make_exception_ptr(StateError(QStringLiteral("x"))),
                     LlmFailureKind::retryable},
        ClassifyCase{"daily limit",
                     modelFailure({.code = QStringLiteral("http_429"), .dailyLimitScope = DailyLimitScope::service}),
                     LlmFailureKind::policyAnswer},
        ClassifyCase{"429", withCode(QStringLiteral("http_429")), LlmFailureKind::notRetryable},
        ClassifyCase{"499", withCode(QStringLiteral("http_499")), LlmFailureKind::notRetryable},
        ClassifyCase{"500", withCode(QStringLiteral("http_500")), LlmFailureKind::retryable},
        ClassifyCase{"302", withCode(QStringLiteral("http_302")), LlmFailureKind::notRetryable},
        ClassifyCase{"repair without reason", repairFailed(std::nullopt), LlmFailureKind::notRetryable},
        ClassifyCase{"repair 404", repairFailed(QStringLiteral("http_404")), LlmFailureKind::notRetryable},
        ClassifyCase{"repair 502", repairFailed(QStringLiteral("http_502")), LlmFailureKind::retryable},
        ClassifyCase{"repair timeout", repairFailed(QStringLiteral("worker_timeout")), LlmFailureKind::retryable},
        ClassifyCase{"repair truncated", repairFailed(QStringLiteral("model_response_truncated")),
                     LlmFailureKind::retryable},
        ClassifyCase{"repair invalid reply", repairFailed(QStringLiteral("invalid_tutor_reply")),
                     LlmFailureKind::notRetryable},
        ClassifyCase{"invalid input", withCode(QStringLiteral("invalid_input")), LlmFailureKind::notRetryable},
        ClassifyCase{"invalid input with instruction",
                     modelFailure({.code = QStringLiteral("invalid_input"), .repairInstruction = QStringLiteral("x")}),
                     LlmFailureKind::retryable},
        ClassifyCase{"unsupported level", withCode(QStringLiteral("unsupported_english_level")),
                     LlmFailureKind::notRetryable},
        ClassifyCase{"device", withCode(QStringLiteral("device_identifier_unavailable")), LlmFailureKind::notRetryable},
        ClassifyCase{"dialect", withCode(QStringLiteral("unexpected_dialect_detection_failure")),
                     LlmFailureKind::notRetryable},
        ClassifyCase{"answer check", withCode(QStringLiteral("invalid_paragraph_split")), LlmFailureKind::retryable},
        ClassifyCase{"transport", withCode(QStringLiteral("worker_transport")), LlmFailureKind::retryable}));

TEST(LlmFailureClassifier, ParserRejectionsAreAnswersThatArrived)
{
    for (const char* code :
         {"invalid_json", "invalid_model_response", "model_response_truncated", "missing_tutor_reply_fields",
          "invalid_tutor_reply", "invalid_tutor_translation", "invalid_dialect_detection", "invalid_transcript_repair",
          "invalid_paragraph_split", "invalid_profile_extraction"})
        EXPECT_TRUE(LlmFailureClassifier::isParserRejection(withCode(QString::fromLatin1(code)))) << code;
    // Being retryable is not enough to be a parser rejection: the first three codes are failures
    // in which no model answer was rejected.
    for (const char* code : {"worker_transport", "worker_timeout", "http_500", "invalid_input"})
        EXPECT_FALSE(LlmFailureClassifier::isParserRejection(withCode(QString::fromLatin1(code)))) << code;
    // The code is not among those above, so the repair instruction alone makes this a rejection.
    EXPECT_TRUE(LlmFailureClassifier::isParserRejection(
        modelFailure({.code = QStringLiteral("anything"), .repairInstruction = QStringLiteral("x")})));
    EXPECT_FALSE(LlmFailureClassifier::isParserRejection(std::make_exception_ptr(StateError(QStringLiteral("x")))));
}

} // namespace
} // namespace kelmora::test
