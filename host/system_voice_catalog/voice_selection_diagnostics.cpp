/*
 * Reduces a reported voice-selection event to a fixed set of keys, stamps it with the UTC time and
 * hands it to a detached append to a rolling file. An entry that can't be recorded is dropped
 * without a word to the caller.
 */
#include "host/system_voice_catalog/voice_selection_diagnostics.h"

#include "base/app_support_paths.h"
#include "base/detached_task.h"
#include "host/diagnostic_files/diagnostic_json_file.h"

#include <array>

namespace kelmora::host {

VoiceSelectionDiagnostics::VoiceSelectionDiagnostics(std::shared_ptr<const Clock> clock)
    : clock_(std::move(clock))
{
}

void VoiceSelectionDiagnostics::record(const engine::ChannelMap& entry)
{
    static const std::array keptKeys{QStringLiteral("event"), QStringLiteral("voice_id"),
                                     QStringLiteral("catalog_count"), QStringLiteral("outcome"),
                                     QStringLiteral("error_code")};
    if (!entry.value(QStringLiteral("event")).isString())
        return;
    // Looked up on each call, so a folder that becomes available later is picked up.
    const QString folder = kelmoraSupportDirectory();
    if (folder.isEmpty())
        return;

    json::Json event = json::Json::object();
    event["timestamp"] = json::toUtf8(clock_->now().toUTC().toString(Qt::ISODate));
    for (const QString& key : keptKeys) {
        // An absent key is left out, not written as null, so a reader can tell "not sent" from a
        // sent value.
        if (entry.contains(key))
            event[json::toUtf8(key)] = jsonOfChannelValue(entry.value(key));
    }
    runDetached(appendRollingEvent(RollingEventFile{folder + u'/' + fileName, schema, maximumEvents}, std::move(event)),
                QStringLiteral("voice_selection_diagnostics.record"));
}

} // namespace kelmora::host
