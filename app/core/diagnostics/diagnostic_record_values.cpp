#include "app/core/diagnostics/diagnostic_record_values.h"

namespace kelmora {

json::Json textOrNull(const std::optional<QString>& text)
{
    return text ? json::Json(json::toUtf8(*text)) : json::Json(nullptr);
}

json::Json integerOrNull(const std::optional<qint64>& value)
{
    return value ? json::Json(*value) : json::Json(nullptr);
}

json::Json integerOrNull(const std::optional<int>& value)
{
    return value ? json::Json(*value) : json::Json(nullptr);
}

qint64 wholeMilliseconds(std::chrono::microseconds duration)
{
    return duration.count() / 1000;
}

QString localTimestampText(const QDateTime& time)
{
    // QDateTime keeps milliseconds, so the microsecond digits are always zero here.
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

} // namespace kelmora
