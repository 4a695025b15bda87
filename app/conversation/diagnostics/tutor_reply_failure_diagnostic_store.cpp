/*
 * Builds the JSON record of a model call failure and offers two stores that take it. The file
 * store replaces its single file with the new record. The reporting store wraps another store: it
 * saves there first and only then may raise a quality event, so the order inside its save()
 * matters.
 */
#include "app/conversation/diagnostics/tutor_reply_failure_diagnostic_store.h"

#include "app/conversation/diagnostics/diagnostic_record_file.h"
#include "app/core/diagnostics/diagnostic_record_values.h"
#include "app/core/diagnostics/quality_event.h"

#include <QDir>

namespace kelmora {

json::Json TutorReplyFailureDiagnostic::toJson() const
{
    json::Json record = json::Json::object();
    record["event"] = std::string(memberNameView(event));
    record["conversationId"] = json::toUtf8(conversationId);
    record["failureClass"] = std::string(memberNameView(failureClass));
    record["failureStage"] = std::string(memberNameView(failureStage));
    record["failureCode"] = json::toUtf8(failureCode);
    record["attemptsPerformed"] = attemptsPerformed;
    record["gatewayCalls"] = gatewayCalls;
    // The duration is held in microseconds but recorded in whole milliseconds.
    record["durationMs"] = wholeMilliseconds(duration);
    record["gatewayResponseStatus"] = integerOrNull(gatewayResponseStatus);
    record["rawInitialResponse"] = textOrNull(rawInitialResponse);
    record["repairInstructionSent"] = textOrNull(repairInstructionSent);
    record["rawRepairResponse"] = textOrNull(rawRepairResponse);
    record["rawProviderResponse"] = textOrNull(rawProviderResponse);
    record["providerResponseStatus"] = integerOrNull(providerResponseStatus);
    record["llmStage"] = textOrNull(llmStage);
    record["languageModel"] = textOrNull(languageModel);
    record["requestId"] = textOrNull(requestId);
    return record;
}

FileTutorReplyFailureDiagnosticStore::FileTutorReplyFailureDiagnosticStore(QString folder)
    : path_(QDir(folder).filePath(fileName))
{
}

QCoro::Task<void> FileTutorReplyFailureDiagnosticStore::save(TutorReplyFailureDiagnostic diagnostic)
{
    auto replacing = replaceWithRecord(path_, diagnostic.toJson());
    co_await std::move(replacing);
}

ReportingTutorReplyFailureDiagnosticStore::ReportingTutorReplyFailureDiagnosticStore(
    TutorReplyFailureDiagnosticStore& store, QualityEventSink& qualityEvents)
    : store_(&store)
    , qualityEvents_(&qualityEvents)
{
}

QCoro::Task<void> ReportingTutorReplyFailureDiagnosticStore::save(TutorReplyFailureDiagnostic diagnostic)
{
    // This and the failure class are read here because the diagnostic is moved into the wrapped
    // store below and can't be relied on afterwards.
    const bool exhausted = diagnostic.event == TutorReplyFailureEvent::retriesExhausted;
    const QString failureClass = memberName(diagnostic.failureClass);
    auto saving = store_->save(std::move(diagnostic));
    // A failed save throws out of this await, which is what skips the report.
    co_await std::move(saving);
    // Failed attempts and failed data saves are stored but not reported. Exhausted retries with
    // the class timeout, for instance, give one tutorReplyFailure event carrying "timeout".
    if (exhausted)
        qualityEvents_->report(QualityEvent{QualityEventKind::tutorReplyFailure, failureClass});
}

} // namespace kelmora
