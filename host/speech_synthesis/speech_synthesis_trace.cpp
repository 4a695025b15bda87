/*
 * Builds one JSON entry per speech event on the calling thread and passes it to a detached append,
 * so record() gives its caller neither a result nor an error. The path is fixed at construction
 * and decides whether anything is recorded.
 */
#include "host/speech_synthesis/speech_synthesis_trace.h"

#include "base/app_support_paths.h"
#include "base/detached_task.h"
#include "host/diagnostic_files/diagnostic_json_file.h"

namespace kelmora::host {

SpeechSynthesisTrace::SpeechSynthesisTrace(std::optional<QString> outputPath, std::shared_ptr<const Clock> clock)
    : outputPath_(std::move(outputPath))
    , clock_(std::move(clock))
{
}

std::shared_ptr<SpeechSynthesisTrace> SpeechSynthesisTrace::production(std::shared_ptr<const Clock> clock)
{
    const QString folder = kelmoraSupportDirectory();
    std::optional<QString> path;
    // An empty folder leaves the path unset, which turns record() into a no-op; joining it anyway
    // would point at the root of the file system.
    if (!folder.isEmpty())
        path = folder + u'/' + fileName;
    return std::make_shared<SpeechSynthesisTrace>(std::move(path), std::move(clock));
}

void SpeechSynthesisTrace::record(const QString& event, const SpeechOperationTag& tag)
{
    if (!outputPath_)
        return;
    json::Json entry = json::Json::object();
    entry["event"] = json::toUtf8(event);
    // Monotonic milliseconds order and space events within the same second, which the timestamp
    // below can't: Qt::ISODate writes whole seconds.
    entry["monotonic_ms"] = qint64(clock_->monotonicNow().count());
    if (tag.operationId)
        entry["operation_id"] = json::toUtf8(*tag.operationId);
    if (tag.partIndex)
        entry["part_index"] = *tag.partIndex;
    entry["timestamp"] = json::toUtf8(clock_->now().toUTC().toString(Qt::ISODate));
    runDetached(appendRollingEvent(RollingEventFile{*outputPath_, schema, maximumEvents}, std::move(entry)),
                QStringLiteral("speech_synthesis_trace.record"));
}

} // namespace kelmora::host
