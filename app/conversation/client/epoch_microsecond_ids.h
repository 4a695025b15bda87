#pragma once

#include <QString>

namespace kelmora {

class Clock;

// Microseconds since the Unix epoch on the clock, made strictly greater than every earlier
// answer in this process, so that ids built from it never repeat even within one microsecond
// (or when the wall clock steps back). Safe from any thread.
qint64 uniqueEpochMicroseconds(const Clock& clock);

// The prefix followed by uniqueEpochMicroseconds: "llm-1736942400000000".
QString epochMicrosecondId(const QString& prefix, const Clock& clock);

} // namespace kelmora
