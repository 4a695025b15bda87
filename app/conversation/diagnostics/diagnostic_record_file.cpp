/*
 * Encodes the record first, then waits until a background replacement of the file with those bytes
 * has finished.
 */
#include "app/conversation/diagnostics/diagnostic_record_file.h"

#include "base/atomic_file.h"

namespace kelmora {

QCoro::Task<void> replaceWithRecord(QString path, json::Json record)
{
    QByteArray bytes = json::encode(record);
    auto replacing = replaceFileInBackground(std::move(path), std::move(bytes));
    co_await std::move(replacing);
}

} // namespace kelmora
