#pragma once

#include "app/conversation/client/llm_call_context.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>

#include <chrono>
#include <exception>
#include <optional>

namespace kelmora {

// One attempt of a language-model operation, as the operation boundary records it.
struct LlmAttemptRecord {
    QString operationId{};
    QString operation{};
    // The failing completion call's operation name, else the run's operation.
    QString stage{};
    int attempt = 1;
    int maxAttempts = 1;
    QDateTime startedAt{};
    // From the start of the run to the end of the attempt.
    std::chrono::microseconds elapsed{0};
    // From the start of the attempt to its end.
    std::chrono::microseconds duration{0};
    // The exception's reason, else its code; "unknown_failure" for other errors; none on success.
    std::optional<QString> errorCode{};
    std::optional<QString> requestId{};
    std::optional<QString> rawProviderResponse{};
    std::optional<int> gatewayStatus{};
    // "accepted", "rejected:<errorCode>" or "not_reached".
    QString parseResult{};
    // The thrown error; none on success.
    std::exception_ptr error{};

    // A failed attempt's record of the error: codes, status and parse result as the
    // classifier reads them.
    static LlmAttemptRecord ofFailure(LlmAttemptRecord timing, std::exception_ptr error);
};

// Keeps the records of failed attempts; answers false when storing one failed, which ends the
// operation. Never throws.
class LlmAttemptRecorder {
public:
    virtual ~LlmAttemptRecorder() = default;
    virtual QCoro::Task<bool> record(LlmAttemptRecord record, LlmCallContext context) = 0;
};

} // namespace kelmora
