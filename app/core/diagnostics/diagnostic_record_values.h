#pragma once

#include "base/json.h"

#include <QDateTime>
#include <QString>

#include <chrono>
#include <optional>

namespace kelmora {

// The members of diagnostic records: absent values are written as null.
json::Json textOrNull(const std::optional<QString>& text);
json::Json integerOrNull(const std::optional<qint64>& value);
json::Json integerOrNull(const std::optional<int>& value);

// Whole milliseconds, cut toward zero.
qint64 wholeMilliseconds(std::chrono::microseconds duration);

// Local time without a zone: "2026-03-14T09:26:53.589", three more digits only for microseconds.
QString localTimestampText(const QDateTime& time);

} // namespace kelmora
