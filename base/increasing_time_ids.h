#pragma once

#include "base/clock.h"

#include <QString>

namespace kelmora {

// Ids made of the wall-clock time in microseconds since the epoch, in decimal. Each id is
// larger than the one before it (by one when the clock has not moved on or went back), so
// two ids of one source never collide.
class IncreasingTimeIds {
public:
    explicit IncreasingTimeIds(const Clock& clock);

    QString next();

private:
    const Clock* clock_;
    qint64 last_ = 0;
};

} // namespace kelmora
