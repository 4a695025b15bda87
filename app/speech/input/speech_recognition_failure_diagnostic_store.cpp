/*
 * Turns recognition failures into records, writes them as JSON lines and announces them as quality
 * events. A capability failure is first classified into a diagnostic, which toJson flattens into
 * one record for the journal. The reporting store wraps another store, so a save passes through it
 * to the inner one and the event follows only once that save has completed.
 */
#include "app/speech/input/speech_recognition_failure_diagnostic_store.h"

#include "app/channels/contracts/external_capability_failure.h"
#include "app/core/diagnostics/diagnostic_record_values.h"
#include "app/core/diagnostics/quality_event.h"

#include <QDir>

namespace kelmora {

SpeechRecognitionFailureDiagnostic
SpeechRecognitionFailureDiagnostic::fromCapabilityFailure(const ExternalCapabilityFailure& failure,
                                                          const QString& stage)
{
    // The pointer form of dynamic_cast gives null for other capability failures instead of
    // throwing, and the attempt then stays empty.
    const auto* attemptFailure = dynamic_cast<const SpeechRecognitionAttemptFailure*>(&failure);
    return SpeechRecognitionFailureDiagnostic{
        .failure = SpeechRecognitionFailure::fromNativeCode(failure.code(), stage),
        .attempt = attemptFailure ? std::optional(attemptFailure->attempt()) : std::nullopt,
    };
}

json::Json SpeechRecognitionFailureDiagnostic::toJson() const
{
    json::Json record = json::Json::object();
    record["domain"] = json::toUtf8(failure.domain);
    record["code"] = failure.code;
    record["stage"] = json::toUtf8(failure.stage);
    record["variant"] = std::string(memberNameView(failure.kind));
    // An unknown value leaves its key out of the record altogether; no null is written.
    if (failure.reason)
        record["reason"] = json::toUtf8(*failure.reason);
    if (waited)
        record["waited_ms"] = wholeMilliseconds(*waited);
    if (attempt)
        record["attempt"] = *attempt;
    return record;
}

FileSpeechRecognitionFailureDiagnosticStore::FileSpeechRecognitionFailureDiagnosticStore(QString folder)
    : journal_(QDir(folder).filePath(fileName))
{
}

QCoro::Task<void> FileSpeechRecognitionFailureDiagnosticStore::save(SpeechRecognitionFailureDiagnostic diagnostic)
{
    auto appending = journal_.append(diagnostic.toJson());
    co_await std::move(appending);
}

ReportingSpeechRecognitionFailureDiagnosticStore::ReportingSpeechRecognitionFailureDiagnosticStore(
    SpeechRecognitionFailureDiagnosticStore& store, QualityEventSink& qualityEvents)
    : store_(&store)
    , qualityEvents_(&qualityEvents)
{
}

QCoro::Task<void> ReportingSpeechRecognitionFailureDiagnosticStore::save(SpeechRecognitionFailureDiagnostic diagnostic)
{
    // The name must be read before the diagnostic is moved into the inner store, because the event
    // needs it afterwards.
    const QString kind = memberName(diagnostic.failure.kind);
    auto saving = store_->save(std::move(diagnostic));
    co_await std::move(saving);
    // An exception from the save leaves the coroutine above, so this line is then not reached.
    qualityEvents_->report(QualityEvent{QualityEventKind::speechRecognitionFailure, kind});
}

} // namespace kelmora
