#pragma once

#include "app/conversation/client/language_model_exception.h"
#include "app/conversation/client/llm_attempt_record.h"
#include "app/conversation/diagnostics/tutor_reply_failure_diagnostic_store.h"
#include "app/conversation/operations/tutor_reply_operation.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <chrono>
#include <exception>
#include <functional>
#include <optional>

namespace kelmora {

// The class the screen words a failed turn by: a TutorReplyFailure's own class, a language-model
// failure's by its code, nothing for any other error.
std::optional<TutorReplyFailureClass> tutorReplyFailureClassFor(std::exception_ptr error);

// The class of a language-model failure code.
TutorReplyFailureClass tutorReplyFailureClassOfCode(const QString& code);

// One diagnostic log line of a record, with the final class of a final record.
QString tutorReplyFailureLogLine(const TutorReplyFailureDiagnostic& record,
                                 std::optional<TutorReplyFailureClass> finalClass);

// The end of a turn whose attempts all failed.
struct TurnFailure {
    std::exception_ptr error{};
    TutorReplyFailureClass failureClass = TutorReplyFailureClass::transport;
    int attempts = 0;
    std::chrono::microseconds duration{0};
    QString replyRequestId{};
};

// An accepted reply the store could not commit.
struct CommitFailure {
    std::optional<TutorReplyProviderEvidence> evidence{};
    int attempts = 0;
    std::chrono::microseconds duration{0};
    QString replyRequestId{};
};

// A dialect detection that failed, or whose result could not be saved.
struct DetectionFailure {
    std::exception_ptr error{};
    int attempts = 1;
    std::chrono::microseconds duration{0};
    QString detectionRequestId{};
};

// Writes a conversation's failure records: the log line first, then the record through the
// store. Answers whether the record was kept; a failed save is otherwise swallowed.
class TutorReplyFailureRecords {
public:
    // The store must outlive every recording.
    TutorReplyFailureRecords(TutorReplyFailureDiagnosticStore& store, QString conversationId);

    const QString& conversationId() const noexcept { return conversationId_; }

    // One failed attempt of a reply run.
    QCoro::Task<bool> attemptFailed(LlmAttemptRecord attempt, QString replyRequestId) const;
    QCoro::Task<bool> turnFailed(TurnFailure failure) const;
    QCoro::Task<bool> commitFailed(CommitFailure failure) const;
    QCoro::Task<bool> detectionFailed(DetectionFailure failure) const;
    QCoro::Task<bool> detectionNotSaved(DetectionFailure failure) const;

    // The records as they are written.
    TutorReplyFailureDiagnostic attemptRecord(const LlmAttemptRecord& attempt, const QString& replyRequestId) const;
    TutorReplyFailureDiagnostic turnRecord(const TurnFailure& failure) const;
    TutorReplyFailureDiagnostic commitRecord(const CommitFailure& failure) const;
    TutorReplyFailureDiagnostic detectionRecord(const DetectionFailure& failure) const;
    TutorReplyFailureDiagnostic detectionSaveRecord(const DetectionFailure& failure) const;

private:
    QCoro::Task<bool> write(TutorReplyFailureDiagnostic record, std::optional<TutorReplyFailureClass> finalClass) const;

    TutorReplyFailureDiagnosticStore* store_;
    QString conversationId_;
};

// The retry boundary's recorder of a reply run: each failed attempt becomes a record.
class FunctionAttemptRecorder final : public LlmAttemptRecorder {
public:
    using Record = std::function<QCoro::Task<bool>(LlmAttemptRecord)>;
    explicit FunctionAttemptRecorder(Record record);
    QCoro::Task<bool> record(LlmAttemptRecord record, LlmCallContext context) override;

private:
    Record record_;
};

} // namespace kelmora
