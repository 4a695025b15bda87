/*
 * Turns transcript repairs and single model attempts into JSON and appends both to one journal.
 * save() writes a repair, with its paragraph split nested inside when there is one, and
 * saveAttempt() writes an attempt line. A reader can tell them apart by "kind", which only attempt
 * lines have at their top level.
 */
#include "app/conversation/diagnostics/transcript_repair_diagnostic_store.h"

#include "app/core/diagnostics/diagnostic_record_values.h"

#include <QDir>

namespace kelmora {

namespace {

// "stage", "requestId", "gatewayStatus", "rawProviderResponse": all null without a trace.
void addTrace(json::Json& record, const std::optional<TranscriptRepairProviderTrace>& trace)
{
    // Both arms are wrapped in json::Json so that the conditional has one type and a missing trace
    // becomes a JSON null.
    record["stage"] = trace ? json::Json(json::toUtf8(trace->stage)) : json::Json(nullptr);
    record["requestId"] = trace ? textOrNull(trace->requestId) : json::Json(nullptr);
    record["gatewayStatus"] = trace ? integerOrNull(trace->gatewayStatus) : json::Json(nullptr);
    record["rawProviderResponse"] = trace ? textOrNull(trace->rawProviderResponse) : json::Json(nullptr);
}

} // namespace

json::Json ParagraphSplitDiagnostic::toJson() const
{
    json::Json record = json::Json::object();
    record["status"] = std::string(memberNameView(status));
    record["errorCode"] = textOrNull(errorCode);
    // Puts the trace beside the split's own status. The same four keys occur in the repair record,
    // and they do not collide because the split is a nested object there.
    addTrace(record, providerTrace);
    record["paragraphBreaks"] = paragraphBreaks;
    record["sentenceEndsInserted"] = sentenceEndsInserted;
    return record;
}

json::Json TranscriptRepairDiagnostic::toJson() const
{
    json::Json record = json::Json::object();
    record["finalizationId"] = json::toUtf8(finalizationId);
    record["rawTranscript"] = json::toUtf8(rawTranscript);
    record["previousTutorContext"] = textOrNull(previousTutorContext);
    record["displayTranscript"] = json::toUtf8(result.displayTranscript);
    record["promptVersion"] = json::toUtf8(promptVersion);
    record["status"] = std::string(memberNameView(result.status));
    record["differenceClass"] = std::string(memberNameView(result.differenceClass));
    record["errorCode"] = textOrNull(result.errorCode);
    addTrace(record, result.providerTrace);
    // Created as an array, so a repair without reversions writes [] and not null.
    json::Json reverts = json::Json::array();
    for (const TranscriptRepairReversion& reversion : result.filterReverts)
        reverts.push_back(reversion.toJson());
    record["filterReverts"] = std::move(reverts);
    // Without a split the key is left out altogether, unlike "errorCode" or the trace members,
    // which are present as null. Readers must test for the key itself.
    if (paragraphSplit)
        record["paragraphSplit"] = paragraphSplit->toJson();
    return record;
}

json::Json llmAttemptLine(const LlmAttemptRecord& attempt)
{
    json::Json record = json::Json::object();
    // Set here and not in TranscriptRepairDiagnostic::toJson(), so its presence identifies the
    // line as an attempt.
    record["kind"] = "llm_attempt";
    record["operationId"] = json::toUtf8(attempt.operationId);
    record["operation"] = json::toUtf8(attempt.operation);
    record["attempt"] = attempt.attempt;
    record["maxAttempts"] = attempt.maxAttempts;
    record["stage"] = json::toUtf8(attempt.stage);
    record["requestId"] = textOrNull(attempt.requestId);
    record["errorCode"] = textOrNull(attempt.errorCode);
    record["gatewayStatus"] = integerOrNull(attempt.gatewayStatus);
    record["parseResult"] = json::toUtf8(attempt.parseResult);
    record["rawProviderResponse"] = textOrNull(attempt.rawProviderResponse);
    record["startedAt"] = json::toUtf8(localTimestampText(attempt.startedAt));
    // Uses the attempt's duration, whereas RoutingLlmAttemptRecorder copies elapsed into
    // tutor-reply records; the two are separate members.
    record["durationMs"] = wholeMilliseconds(attempt.duration);
    return record;
}

FileTranscriptRepairDiagnosticStore::FileTranscriptRepairDiagnosticStore(QString folder)
    : journal_(QDir(folder).filePath(fileName))
{
}

QCoro::Task<void> FileTranscriptRepairDiagnosticStore::save(TranscriptRepairDiagnostic diagnostic)
{
    auto appending = journal_.append(diagnostic.toJson());
    co_await std::move(appending);
}

QCoro::Task<void> FileTranscriptRepairDiagnosticStore::saveAttempt(LlmAttemptRecord record)
{
    // The journal receives the finished JSON line, not the record it was built from.
    auto appending = journal_.append(llmAttemptLine(record));
    co_await std::move(appending);
}

} // namespace kelmora
