#pragma once

#include <QFile>

#include <malloc.h>
#include <unistd.h>

namespace kelmora::test {

// The process's resident memory in bytes, from /proc, once the allocator has handed back the free
// memory it keeps (so that what is measured is what is held); 0 when it cannot be read.
inline qint64 residentMemoryBytes()
{
    ::malloc_trim(0);
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() * ::sysconf(_SC_PAGESIZE) : 0;
}

} // namespace kelmora::test
