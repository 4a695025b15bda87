#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <chrono>

namespace kelmora::tools {

// Whose day of model use a completion is counted in: the device's identifier hash and its local
// date, as the application sends them (X-KL-Device, X-KL-Local-Date).
struct DeviceDay {
    QByteArray device{};
    QString day{};

    bool operator==(const DeviceDay&) const = default;
};

size_t qHash(const DeviceDay& deviceDay, size_t seed = 0) noexcept;

// The time of model use each device may spend per local day, as the service keeps it: each
// completion's time is booked on its device's day, and a device that has used its allowance is
// refused until its next day.
class DailyAllowance {
public:
    explicit DailyAllowance(std::chrono::minutes limit);

    bool isUsedUp(const DeviceDay& deviceDay) const;
    // Books the time of one completion; answers the whole seconds left that day.
    qint64 book(const DeviceDay& deviceDay, std::chrono::milliseconds used);

private:
    std::chrono::milliseconds limit_;
    QHash<DeviceDay, std::chrono::milliseconds> used_;
};

} // namespace kelmora::tools
