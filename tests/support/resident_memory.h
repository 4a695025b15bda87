#pragma once

#include <QFile>

#include <unistd.h>

namespace kelmora {

// The process's resident memory in bytes, from /proc; 0 when it cannot be read.
inline qint64 residentMemoryBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() * ::sysconf(_SC_PAGESIZE) : 0;
}

} // namespace kelmora
