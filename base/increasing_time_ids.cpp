/*
 * Turns clock readings into decimal ids that keep growing.
 */
#include "base/increasing_time_ids.h"

#include <algorithm>

namespace kelmora {

IncreasingTimeIds::IncreasingTimeIds(const Clock& clock)
    : clock_(&clock)
{
}

QString IncreasingTimeIds::next()
{
    const qint64 now = clock_->now().toMSecsSinceEpoch() * 1000;
    // With last_ at 5000, a reading of 4000 gives 5001 and one of 9000 gives 9000.
    last_ = std::max(now, last_ + 1);
    return QString::number(last_);
}

} // namespace kelmora
