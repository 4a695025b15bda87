/*
 * Keeps a monotonic reading and the wall time at its zero, and derives now() from the two. delay()
 * parks a coroutine's handle in an ordered map, and advance() takes the handles out one by one and
 * resumes them through the event loop.
 */
#include "tests/support/virtual_clock.h"

#include "tests/support/pending_events.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QTimeZone>

#include <algorithm>

namespace kelmora::test {

VirtualClock::VirtualClock()
    : VirtualClock(QDateTime(QDate(2025, 1, 1), QTime(12, 0), QTimeZone::utc()))
{
}

VirtualClock::VirtualClock(QDateTime start)
    : wallAtZero_(std::move(start))
{
}

QDateTime VirtualClock::now() const
{
    return wallAtZero_.addMSecs(monotonic_.count());
}

std::chrono::milliseconds VirtualClock::monotonicNow() const
{
    return monotonic_;
}

QCoro::Task<void> VirtualClock::delay(std::chrono::milliseconds duration)
{
    DelayAwaiter awaiter{this, monotonic_ + std::max(duration, std::chrono::milliseconds(0))};
    co_await awaiter;
}

void VirtualClock::DelayAwaiter::await_suspend(std::coroutine_handle<> waiter)
{
    clock->pending_.emplace(std::pair(dueAt, clock->nextSequence_++), waiter);
}

void VirtualClock::advance(std::chrono::milliseconds duration)
{
    const auto target = monotonic_ + std::max(duration, std::chrono::milliseconds(0));
    // Queued work runs first, so the delays it asks for count from the time before the move.
    runPendingEvents();
    // The earliest entry is looked up afresh each round: in advance(10ms) from zero, a waiter
    // resumed at 4 that asks for 5 more is resumed again at 9.
    while (!pending_.empty() && pending_.begin()->first.first <= target) {
        const auto due = pending_.extract(pending_.begin());
        moveTo(due.key().first);
        const auto waiter = due.mapped();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [waiter] { waiter.resume(); }, Qt::QueuedConnection);
        runPendingEvents();
    }
    moveTo(target);
    runPendingEvents();
}

void VirtualClock::setNow(QDateTime wallTime)
{
    wallAtZero_ = wallTime.addMSecs(-monotonic_.count());
}

void VirtualClock::moveTo(std::chrono::milliseconds monotonic)
{
    monotonic_ = std::max(monotonic_, monotonic);
}

} // namespace kelmora::test
