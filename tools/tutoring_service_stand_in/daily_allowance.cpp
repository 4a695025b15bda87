/*
 * Sums the model time of each device and day. The check comes before a completion and the booking
 * after it, so one begun within the limit may run past it.
 */
#include "tools/tutoring_service_stand_in/daily_allowance.h"

#include <QHashFunctions>

#include <algorithm>

namespace kelmora::tools {

size_t qHash(const DeviceDay& deviceDay, size_t seed) noexcept
{
    return qHashMulti(seed, deviceDay.device, deviceDay.day);
}

DailyAllowance::DailyAllowance(std::chrono::minutes limit)
    : limit_(limit)
{
}

bool DailyAllowance::isUsedUp(const DeviceDay& deviceDay) const
{
    return used_.value(deviceDay) >= limit_;
}

qint64 DailyAllowance::book(const DeviceDay& deviceDay, std::chrono::milliseconds used)
{
    std::chrono::milliseconds& total = used_[deviceDay];
    total += used;
    // Never negative, and cut to whole seconds: 89.5 s used of 720 s leaves 630.
    return std::chrono::duration_cast<std::chrono::seconds>(std::max(limit_ - total, std::chrono::milliseconds(0)))
        .count();
}

} // namespace kelmora::tools
