/*
 * Builds and writes JSON diagnostics so that equal content gives equal bytes. Channel values are
 * converted recursively, objects are rebuilt with sorted keys, and files are replaced whole
 * through background file work. The rolling log is a read, change and replace cycle over one file,
 * with no copy of the events kept in memory between appends. File errors end here in a debug
 * message, so callers need not handle them.
 */
#include "host/diagnostic_files/diagnostic_json_file.h"

#include "base/atomic_file.h"
#include "base/file_read.h"
#include "base/file_work_queue.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cmath>

namespace kelmora::host {

namespace {

Q_LOGGING_CATEGORY(diagnosticFilesLog, "kelmora.host.diagnostic_files")

json::Json sortedCopy(const json::Json& value)
{
    // Elements keep their order, since it carries meaning in an array, but objects nested in them
    // are sorted too.
    if (value.is_array()) {
        json::Json list = json::Json::array();
        for (const json::Json& element : value)
            list.push_back(sortedCopy(element));
        return list;
    }
    if (!value.is_object())
        return value;
    std::vector<std::string> keys;
    for (const auto& [key, member] : value.items())
        keys.push_back(key);
    // Strings compare by byte, not by locale, so "B" comes before "a" on every machine.
    std::sort(keys.begin(), keys.end());
    json::Json object = json::Json::object();
    for (const std::string& key : keys)
        object[key] = sortedCopy(value.at(key));
    return object;
}

// The events on disk, or none when the file is missing, unreadable or not of this shape.
json::Json eventsOnDisk(const QString& path)
{
    try {
        const std::optional<QByteArray> bytes = readWholeFileIfPresent(path);
        if (!bytes)
            return json::Json::array();
        const json::Json document = json::decode(*bytes);
        const json::Json* events = document.is_object() ? json::findMember(document, "events") : nullptr;
        // One entry that is not an object discards the whole list, so the next append starts it
        // afresh.
        if (events && events->is_array()
            && std::all_of(events->begin(), events->end(), [](const json::Json& event) { return event.is_object(); }))
            return *events;
    } catch (const Error&) {
    }
    return json::Json::array();
}

} // namespace

QByteArray encodeWithSortedKeys(const json::Json& value)
{
    return json::encode(sortedCopy(value));
}

json::Json jsonOfChannelValue(const engine::ChannelValue& value)
{
    using Kind = engine::ChannelValue::Kind;
    switch (value.kind()) {
    case Kind::null:
        return nullptr;
    case Kind::boolean:
        return value.toBool();
    case Kind::integer:
        return value.toInt();
    case Kind::floating:
        return std::isfinite(value.toDouble()) ? json::Json(value.toDouble()) : json::Json(nullptr);
    case Kind::string:
        return json::toUtf8(value.toString());
    case Kind::list: {
        json::Json list = json::Json::array();
        for (const engine::ChannelValue& element : value.toList())
            list.push_back(jsonOfChannelValue(element));
        return list;
    }
    case Kind::map: {
        json::Json object = json::Json::object();
        for (const auto& [key, member] : value.toMap())
            object[json::toUtf8(key)] = jsonOfChannelValue(member);
        return object;
    }
    }
    // Reached only by a kind outside the enumerators above.
    return nullptr;
}

QCoro::Task<void> appendRollingEvent(RollingEventFile file, json::Json event)
{
    // Reading, adding and replacing form one piece of work queued under the path. Split up, two
    // appends could read the same list and the later write would drop the other's event.
    std::function<void()> append = [file, event = std::move(event)] {
        json::Json events = eventsOnDisk(file.path);
        events.push_back(event);
        // The oldest events are at the front: with a maximum of 3 and 4 events after the append, 4
        // - 3 = 1 is erased from the beginning.
        if (events.size() > std::size_t(file.maximumEvents))
            events.erase(events.begin(),
                         events.begin() + std::ptrdiff_t(events.size() - std::size_t(file.maximumEvents)));
        // Built anew rather than edited, so the schema is the one passed in and any other member
        // of the old file is dropped.
        json::Json document = json::Json::object();
        document["events"] = std::move(events);
        document["schema"] = json::toUtf8(file.schema);
        replaceFileAtomically(file.path, encodeWithSortedKeys(document));
    };
    try {
        co_await runFileWork(file.path, std::move(append));
    } catch (const Error& error) {
        qCDebug(diagnosticFilesLog, "An event for %s was lost: %s", qUtf8Printable(file.path),
                qUtf8Printable(error.text()));
    }
}

QCoro::Task<void> replaceDiagnosticFile(QString path, QByteArray bytes)
{
    try {
        co_await replaceFileInBackground(path, std::move(bytes));
    } catch (const Error& error) {
        qCDebug(diagnosticFilesLog, "%s was not replaced: %s", qUtf8Printable(path), qUtf8Printable(error.text()));
    }
}

} // namespace kelmora::host
