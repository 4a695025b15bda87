#pragma once

#include "base/json.h"
#include "engine/channel_value.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

namespace kelmora::host {

// The host's diagnostic files are compact JSON with the keys of every object sorted.
QByteArray encodeWithSortedKeys(const json::Json& value);

// A channel value as JSON; a NaN or infinite number becomes null, which JSON cannot carry.
json::Json jsonOfChannelValue(const engine::ChannelValue& value);

// A bounded list of events in one file, {"events": [...], "schema": schema}: each append reads
// what is on disk (damaged or foreign content counts as no events), adds the event, keeps the
// newest `maximumEvents` and replaces the file whole. Appends to one path run off the UI thread
// in call order. A failure loses that event only and is never reported.
struct RollingEventFile {
    QString path;
    QString schema;
    int maximumEvents = 0;
};

QCoro::Task<void> appendRollingEvent(RollingEventFile file, json::Json event);

// Replaces a diagnostic file whole off the UI thread, after the ones asked for before it; a
// failure is logged and otherwise ignored.
QCoro::Task<void> replaceDiagnosticFile(QString path, QByteArray bytes);

} // namespace kelmora::host
