#pragma once

#include "app/conversation/client/epoch_microsecond_ids.h"
#include "app/conversation/client/llm_attempt_record.h"
#include "app/conversation/client/llm_failure_classifier.h"
#include "app/conversation/client/llm_retry_policy.h"
#include "base/clock.h"
#include "base/errors.h"

#include <QList>

#include <functional>
#include <variant>

namespace kelmora {

// What an attempt is given: the errors of the earlier attempts of its run, oldest first.
struct LlmAttemptContext {
    QList<std::exception_ptr> previousErrors;
};

enum class LlmFailureReason { exhausted, notRetryable, policyAnswer, recorderFailed, cancelled };

template<>
struct EnumNames<LlmFailureReason> {
    static constexpr std::string_view type = "LlmFailureReason";
    static constexpr std::array<std::string_view, 5> members{"exhausted", "notRetryable", "policyAnswer",
                                                             "recorderFailed", "cancelled"};
};

// How many attempt records a failed run made.
struct LlmDiagnosticReference {
    int attempts = 0;
};

template<typename T>
struct LlmSuccess {
    T value;
    // Every attempt's record, the accepted one last.
    QList<LlmAttemptRecord> attempts;
};

struct LlmFailed {
    LlmDiagnosticReference reference;
    // The error of the last attempt.
    std::exception_ptr error;
    LlmFailureReason reason = LlmFailureReason::exhausted;
};

template<typename T>
using LlmOperationState = std::variant<LlmSuccess<T>, LlmFailed>;

// One run of an operation.
template<typename T>
struct LlmRun {
    std::function<QCoro::Task<T>(LlmAttemptContext)> attempt;
    QString operation;
    // Offered every failed attempt except a policy answer; must outlive the run.
    LlmAttemptRecorder& recorder;
    // Handed to the recorder with each record.
    LlmCallContext context;
    // "llm-op-" and the microseconds at the start of the run when none is given.
    std::optional<QString> operationId{};
    LlmRetryPolicy policy = LlmRetryPolicy::standard();
    // Asked after every failure: true makes it a policy answer whatever the error was.
    std::function<bool()> policyBlocked{};
    // Asked before and after each wait: false cancels the run.
    std::function<bool()> shouldContinue{};
};

// Runs every language-model operation: up to the policy's attempts, each failure classified,
// recorded and, when worth it, tried again after the policy's delay. Never throws an attempt's
// error; the outcome says how the run ended. Holds nothing between runs, so runs may overlap.
class LlmOperationBoundary {
public:
    // Waits and time stamps come from the clock, which must outlive the boundary.
    explicit LlmOperationBoundary(Clock& clock)
        : clock_(&clock)
    {
    }

    template<typename T>
    QCoro::Task<LlmOperationState<T>> run(LlmRun<T> run)
    {
        const QString operationId = run.operationId.value_or(epochMicrosecondId(QStringLiteral("llm-op-"), *clock_));
        const std::chrono::milliseconds runStart = clock_->monotonicNow();
        QList<LlmAttemptRecord> records;
        QList<std::exception_ptr> errors;
        const auto failed = [&](LlmFailureReason reason) {
            return LlmFailed{LlmDiagnosticReference{int(records.size())}, errors.last(), reason};
        };
        for (int attempt = 1; attempt <= run.policy.maxAttempts; ++attempt) {
            LlmAttemptRecord timing{.operationId = operationId,
                                    .operation = run.operation,
                                    .stage = run.operation,
                                    .attempt = attempt,
                                    .maxAttempts = run.policy.maxAttempts,
                                    .startedAt = clock_->now()};
            const std::chrono::milliseconds attemptStart = clock_->monotonicNow();
            LlmAttemptContext attemptContext{errors};
            std::optional<T> value;
            std::exception_ptr error;
            try {
                auto task = run.attempt(std::move(attemptContext));
                value.emplace(co_await std::move(task));
            } catch (...) {
                error = std::current_exception();
            }
            const std::chrono::milliseconds attemptEnd = clock_->monotonicNow();
            timing.elapsed = attemptEnd - runStart;
            timing.duration = attemptEnd - attemptStart;
            if (!error) {
                timing.parseResult = QStringLiteral("accepted");
                records.append(std::move(timing));
                co_return LlmSuccess<T>{std::move(*value), records};
            }

            errors.append(error);
            const LlmFailureKind kind = run.policyBlocked && run.policyBlocked()
                ? LlmFailureKind::policyAnswer
                : LlmFailureClassifier::classify(error);
            records.append(LlmAttemptRecord::ofFailure(std::move(timing), error));
            if (kind == LlmFailureKind::policyAnswer)
                co_return failed(LlmFailureReason::policyAnswer);
            bool stored = false;
            try {
                auto recording = run.recorder.record(records.last(), run.context);
                stored = co_await std::move(recording);
            } catch (...) {
                stored = false;
            }
            // An operation whose failures cannot be kept is not tried again.
            if (!stored)
                co_return failed(LlmFailureReason::recorderFailed);
            if (kind == LlmFailureKind::notRetryable)
                co_return failed(LlmFailureReason::notRetryable);
            if (attempt == run.policy.maxAttempts)
                co_return failed(LlmFailureReason::exhausted);
            if (run.shouldContinue && !run.shouldContinue())
                co_return failed(LlmFailureReason::cancelled);
            co_await clock_->delay(run.policy.delay);
            if (run.shouldContinue && !run.shouldContinue())
                co_return failed(LlmFailureReason::cancelled);
        }
        throw StateError(QStringLiteral("The retry loop ended without an outcome."));
    }

private:
    Clock* clock_;
};

} // namespace kelmora
