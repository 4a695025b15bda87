/*
 * Reads the system's wall and steady clocks, and turns a one-shot QTimer into a delay that a
 * coroutine can await.
 */
#include "base/clock.h"

#include <QCoro/QCoroTimer>
#include <QTimer>

#include <algorithm>

namespace kelmora {

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTime();
}

std::chrono::milliseconds SystemClock::monotonicNow() const
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
}

QCoro::Task<void> SystemClock::delay(std::chrono::milliseconds duration)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    // QTimer takes no negative interval, so -5 ms starts as 0 ms.
    timer.start(std::max(duration, std::chrono::milliseconds(0)));
    co_await timer;
}

} // namespace kelmora
