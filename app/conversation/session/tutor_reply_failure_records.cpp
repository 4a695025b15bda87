#include "app/conversation/session/tutor_reply_failure_records.h"

#include "app/conversation/diagnostics/routing_llm_attempt_recorder.h"
#include "app/conversation/session/conversation_state.h"

#include <QLoggingCategory>

namespace kelmora {

namespace {

Q_LOGGING_CATEGORY(tutorReplyFailureLog, "kelmora.tutor_reply_failure")

const QString repairFailedCode = QStringLiteral("tutor_reply_repair_failed");
const QString dataPersistenceCode = QStringLiteral("data_persistence");
const QString dialectDetectionStage = QStringLiteral("dialect_detection");

// What a record reads from the error behind it.
struct ErrorFacts {
    std::optional<LanguageModelFailure> failure;

    explicit ErrorFacts(std::exception_ptr error)
    {
        if (!error)
            return;
        try {
            std::rethrow_exception(error);
        } catch (const LanguageModelException& exception) {
            failure = exception.failure();
        } catch (...) {
        }
    }

    std::optional<TutorReplyFailureClass> failureClass() const
    {
        return failure ? std::optional(tutorReplyFailureClassOfCode(failure->code)) : std::nullopt;
    }
    // A repair's failure carries the code of what ended the repair underneath.
    QString code() const
    {
        if (!failure)
            return QStringLiteral("unknown_failure");
        return failure->reason.value_or(failure->code);
    }
    TutorReplyFailureStage stage() const
    {
        return failure && failure->code == repairFailedCode ? TutorReplyFailureStage::repair
                                                            : TutorReplyFailureStage::initial;
    }
    qint64 gatewayCalls() const { return stage() == TutorReplyFailureStage::repair ? 2 : 1; }
    std::optional<int> gatewayStatus() const
    {
        if (!failure)
            return std::nullopt;
        if (failure->httpStatus)
            return failure->httpStatus;
        return LanguageModelException::statusOfHttpCode(failure->code);
    }
    template<typename Member>
    std::optional<QString> member(Member LanguageModelFailure::*field) const
    {
        return failure ? (*failure).*field : std::nullopt;
    }
    QString requestIdOr(const QString& fallback) const
    {
        return failure && failure->requestId ? *failure->requestId : fallback;
    }
};

// The members a reply failure's records take from its error.
TutorReplyFailureDiagnostic replyFailureRecord(const ErrorFacts& facts, TutorReplyFailureDiagnostic record)
{
    const std::optional<int> status = facts.gatewayStatus();
    record.failureStage = facts.stage();
    record.failureCode = facts.code();
    record.gatewayCalls = facts.gatewayCalls();
    record.gatewayResponseStatus = status;
    record.providerResponseStatus = status;
    record.llmStage = facts.member(&LanguageModelFailure::operation);
    record.rawProviderResponse = facts.member(&LanguageModelFailure::rawProviderResponse);
    record.rawInitialResponse = facts.member(&LanguageModelFailure::candidateContent);
    record.repairInstructionSent = facts.member(&LanguageModelFailure::repairInstructionSent);
    record.rawRepairResponse = facts.member(&LanguageModelFailure::rawRepairResponse);
    record.languageModel = facts.member(&LanguageModelFailure::languageModel);
    return record;
}

} // namespace

TutorReplyFailureClass tutorReplyFailureClassOfCode(const QString& code)
{
    if (code == QLatin1String("missing_tutor_reply_fields"))
        return TutorReplyFailureClass::missingRequiredFields;
    return llmFailureClassOf(code);
}

std::optional<TutorReplyFailureClass> tutorReplyFailureClassFor(std::exception_ptr error)
{
    if (!error)
        return std::nullopt;
    try {
        std::rethrow_exception(error);
    } catch (const TutorReplyFailure& failure) {
        return failure.failureClass();
    } catch (const LanguageModelException& exception) {
        return tutorReplyFailureClassOfCode(exception.code());
    } catch (...) {
        return std::nullopt;
    }
}

QString tutorReplyFailureLogLine(const TutorReplyFailureDiagnostic& record,
                                 std::optional<TutorReplyFailureClass> finalClass)
{
    const auto number = [](qint64 value) { return QString::number(value); };
    return QStringLiteral("event=") + memberName(record.event) + QStringLiteral(" conversation=")
        + record.conversationId + QStringLiteral(" request=") + record.requestId.value_or(QString())
        + QStringLiteral(" class=") + memberName(record.failureClass) + QStringLiteral(" attempt=")
        + number(record.attemptsPerformed) + QStringLiteral(" attempts=") + number(record.attemptsPerformed)
        + QStringLiteral(" duration_ms=") + number(record.duration.count() / 1000) + QStringLiteral(" gateway_status=")
        + (record.gatewayResponseStatus ? number(*record.gatewayResponseStatus) : QStringLiteral("none"))
        + QStringLiteral(" stage=") + memberName(record.failureStage) + QStringLiteral(" code=") + record.failureCode
        + QStringLiteral(" gateway_calls=") + number(record.gatewayCalls) + QStringLiteral(" final_class=")
        + (finalClass ? memberName(*finalClass) : QStringLiteral("none"));
}

TutorReplyFailureRecords::TutorReplyFailureRecords(TutorReplyFailureDiagnosticStore& store, QString conversationId)
    : store_(&store)
    , conversationId_(std::move(conversationId))
{
}

TutorReplyFailureDiagnostic TutorReplyFailureRecords::attemptRecord(const LlmAttemptRecord& attempt,
                                                                    const QString& replyRequestId) const
{
    const ErrorFacts facts(attempt.error);
    return replyFailureRecord(facts,
                              {.event = TutorReplyFailureEvent::attemptFailed,
                               .conversationId = conversationId_,
                               .failureClass = facts.failureClass().value_or(TutorReplyFailureClass::transport),
                               .attemptsPerformed = attempt.attempt,
                               .duration = attempt.elapsed,
                               .requestId = facts.requestIdOr(replyRequestId)});
}

TutorReplyFailureDiagnostic TutorReplyFailureRecords::turnRecord(const TurnFailure& failure) const
{
    const ErrorFacts facts(failure.error);
    return replyFailureRecord(facts,
                              {.event = TutorReplyFailureEvent::retriesExhausted,
                               .conversationId = conversationId_,
                               .failureClass = failure.failureClass,
                               .attemptsPerformed = failure.attempts,
                               .duration = failure.duration,
                               .requestId = facts.requestIdOr(failure.replyRequestId)});
}

TutorReplyFailureDiagnostic TutorReplyFailureRecords::commitRecord(const CommitFailure& failure) const
{
    const std::optional<TutorReplyProviderEvidence>& evidence = failure.evidence;
    const std::optional<int> status = evidence ? std::optional(evidence->httpStatus) : std::nullopt;
    return {.event = TutorReplyFailureEvent::dataSaveFailed,
            .conversationId = conversationId_,
            .failureClass = TutorReplyFailureClass::dataPersistence,
            .failureStage = TutorReplyFailureStage::initial,
            .failureCode = dataPersistenceCode,
            .attemptsPerformed = failure.attempts,
            .gatewayCalls = failure.attempts,
            .duration = failure.duration,
            .gatewayResponseStatus = status,
            .providerResponseStatus = status,
            .llmStage = evidence ? std::optional(evidence->operation) : std::nullopt,
            .rawProviderResponse = evidence ? std::optional(evidence->rawProviderResponse) : std::nullopt,
            .requestId = evidence ? evidence->requestId : failure.replyRequestId,
            .languageModel = evidence ? std::optional(evidence->languageModel) : std::nullopt};
}

TutorReplyFailureDiagnostic TutorReplyFailureRecords::detectionRecord(const DetectionFailure& failure) const
{
    const ErrorFacts facts(failure.error);
    const std::optional<int> status = facts.gatewayStatus();
    return {.event = TutorReplyFailureEvent::retriesExhausted,
            .conversationId = conversationId_,
            .failureClass = facts.failureClass().value_or(TutorReplyFailureClass::productValidation),
            .failureStage = TutorReplyFailureStage::initial,
            .failureCode = facts.code(),
            .attemptsPerformed = failure.attempts,
            .gatewayCalls = 1,
            .duration = failure.duration,
            .gatewayResponseStatus = status,
            .providerResponseStatus = status,
            .llmStage = dialectDetectionStage,
            .rawProviderResponse = facts.member(&LanguageModelFailure::rawProviderResponse),
            .requestId = facts.requestIdOr(failure.detectionRequestId),
            .languageModel = facts.member(&LanguageModelFailure::languageModel)};
}

TutorReplyFailureDiagnostic TutorReplyFailureRecords::detectionSaveRecord(const DetectionFailure& failure) const
{
    const ErrorFacts facts(failure.error);
    const std::optional<int> status = facts.gatewayStatus();
    return {.event = TutorReplyFailureEvent::dataSaveFailed,
            .conversationId = conversationId_,
            .failureClass = TutorReplyFailureClass::dataPersistence,
            .failureStage = TutorReplyFailureStage::initial,
            .failureCode = dataPersistenceCode,
            .attemptsPerformed = 1,
            .gatewayCalls = 1,
            .duration = failure.duration,
            .gatewayResponseStatus = status,
            .providerResponseStatus = status,
            .llmStage = dialectDetectionStage,
            .rawProviderResponse = facts.member(&LanguageModelFailure::rawProviderResponse),
            .requestId = failure.detectionRequestId,
            .languageModel = facts.member(&LanguageModelFailure::languageModel)};
}

QCoro::Task<bool> TutorReplyFailureRecords::attemptFailed(LlmAttemptRecord attempt, QString replyRequestId) const
{
    return write(attemptRecord(attempt, replyRequestId), std::nullopt);
}

QCoro::Task<bool> TutorReplyFailureRecords::turnFailed(TurnFailure failure) const
{
    return write(turnRecord(failure), failure.failureClass);
}

QCoro::Task<bool> TutorReplyFailureRecords::commitFailed(CommitFailure failure) const
{
    return write(commitRecord(failure), TutorReplyFailureClass::dataPersistence);
}

QCoro::Task<bool> TutorReplyFailureRecords::detectionFailed(DetectionFailure failure) const
{
    TutorReplyFailureDiagnostic record = detectionRecord(failure);
    const TutorReplyFailureClass finalClass = record.failureClass;
    return write(std::move(record), finalClass);
}

QCoro::Task<bool> TutorReplyFailureRecords::detectionNotSaved(DetectionFailure failure) const
{
    return write(detectionSaveRecord(failure), TutorReplyFailureClass::dataPersistence);
}

QCoro::Task<bool> TutorReplyFailureRecords::write(TutorReplyFailureDiagnostic record,
                                                  std::optional<TutorReplyFailureClass> finalClass) const
{
    qCInfo(tutorReplyFailureLog).noquote() << tutorReplyFailureLogLine(record, finalClass);
    // The store lives for the process; these records may outlive the session that made them.
    TutorReplyFailureDiagnosticStore* store = store_;
    try {
        auto saving = store->save(std::move(record));
        co_await std::move(saving);
    } catch (...) {
        co_return false;
    }
    co_return true;
}

FunctionAttemptRecorder::FunctionAttemptRecorder(Record record)
    : record_(std::move(record))
{
}

QCoro::Task<bool> FunctionAttemptRecorder::record(LlmAttemptRecord record, LlmCallContext)
{
    return record_(std::move(record));
}

} // namespace kelmora
