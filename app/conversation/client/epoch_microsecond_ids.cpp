#include "app/conversation/client/epoch_microsecond_ids.h"

#include "base/clock.h"

#include <atomic>

namespace kelmora {

namespace {

// Process-wide on purpose: ids of every client, boundary and session must differ.
std::atomic<qint64> lastIssued{0};

} // namespace

qint64 uniqueEpochMicroseconds(const Clock& clock)
{
    const qint64 now = clock.now().toMSecsSinceEpoch() * 1000;
    qint64 last = lastIssued.load();
    qint64 next = 0;
    do {
        next = now > last ? now : last + 1;
    } while (!lastIssued.compare_exchange_weak(last, next));
    return next;
}

QString epochMicrosecondId(const QString& prefix, const Clock& clock)
{
    return prefix + QString::number(uniqueEpochMicroseconds(clock));
}

} // namespace kelmora
