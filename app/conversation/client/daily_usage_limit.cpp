/*
 * Keeps one local day's limit state: the day, the seconds left and the scope that was reached.
 * Answers and refusals write it, first dropping what belongs to another day, and then pass through
 * afterChange, which gives the low-time notice, restarts the midnight timer and calls the
 * listeners. Readers get a DailyUsageView, which derives the indicator and the wording from the
 * stored values. The timer only serves listeners, since view() compares the day itself.
 */
#include "app/conversation/client/daily_usage_limit.h"

#include "app/conversation/client/tutoring_service_request.h"
#include "base/clock.h"
#include "base/detached_task.h"

#include <QPointer>

namespace kelmora {

namespace {

constexpr qint64 lowTimeMinutes = 10;
constexpr qint64 hiddenAboveMinutes = 30;

} // namespace

// Splits whole minutes into the wording's parts: 135 gives 2 hours 15 minutes, 120 gives 2 hours,
// and 45 gives 45 minutes. A rest of 0 implies at least one hour, because values below 1 have
// already returned.
DailyRemaining DailyRemaining::ofMinutes(qint64 minutes)
{
    if (minutes < 1)
        return {DailyRemainingKind::lessThanMinute, 0, 0};
    const qint64 hours = minutes / 60;
    const qint64 rest = minutes % 60;
    if (hours != 0 && rest != 0)
        return {DailyRemainingKind::hoursAndMinutes, hours, rest};
    if (rest == 0)
        return {DailyRemainingKind::hours, hours, 0};
    return {DailyRemainingKind::minutes, 0, rest};
}

DailyRemainingTime DailyRemaining::toTextForm() const
{
    return DailyRemainingTime{memberName(kind), hours, minutes};
}

DailyUsageView::DailyUsageView(std::optional<DailyLimitScope> scope, std::optional<qint64> remainingSeconds)
    : scope_(scope)
    , remainingSeconds_(remainingSeconds)
{
}

// A reached scope outranks the seconds. Otherwise seconds are cut to whole minutes before
// comparing: 1860 (31 minutes) is hidden, 1859 (30) is normal, 660 (11) is normal and 659 (10) is
// low.
DailyIndicator DailyUsageView::indicator() const noexcept
{
    if (scope_ == DailyLimitScope::service)
        return DailyIndicator::hidden;
    if (scope_ == DailyLimitScope::device)
        return DailyIndicator::exhausted;
    if (!remainingSeconds_)
        return DailyIndicator::hidden;
    const qint64 minutes = *remainingSeconds_ / 60;
    if (minutes > hiddenAboveMinutes)
        return DailyIndicator::hidden;
    return minutes > lowTimeMinutes ? DailyIndicator::normal : DailyIndicator::low;
}

std::optional<DailyRemaining> DailyUsageView::dailyRemaining() const
{
    if (indicator() == DailyIndicator::hidden)
        return std::nullopt;
    if (scope_ == DailyLimitScope::device)
        return DailyRemaining::exhausted();
    // The seconds are present here: without them, and without the device scope, the indicator
    // would have been hidden.
    return DailyRemaining::ofMinutes(*remainingSeconds_ / 60);
}

std::optional<DailyRemainingTime> DailyUsageView::remaining() const
{
    const auto remaining = dailyRemaining();
    return remaining ? std::optional(remaining->toTextForm()) : std::nullopt;
}

DailyUsageLimit::DailyUsageLimit(Clock& clock, QObject* parent)
    : QObject(parent)
    , clock_(&clock)
{
}

QString DailyUsageLimit::today() const
{
    return localDateText(clock_->now().toLocalTime().date());
}

DailyUsageView DailyUsageLimit::view() const
{
    // Also true when no day is stored. The stale values stay in place; the next write or the timer
    // clears them.
    if (day_ != today())
        return {};
    return DailyUsageView(scope_, remainingSeconds_);
}

void DailyUsageLimit::remainingSecondsObserved(qint64 seconds, const std::optional<QString>& day)
{
    const QString currentDay = today();
    // A count for another day is dropped, as around midnight when the service and this device
    // disagree on the date. A missing day counts as today.
    if (day.value_or(currentDay) != currentDay)
        return;
    resetIfNotToday();
    day_ = currentDay;
    // A negative count is taken as 0 and so marks the device's allowance as used up.
    remainingSeconds_ = std::max<qint64>(seconds, 0);
    // A positive count leaves a scope reached earlier today as it is.
    if (*remainingSeconds_ == 0)
        scope_ = DailyLimitScope::device;
    afterChange();
}

void DailyUsageLimit::limitReached(DailyLimitScope scope)
{
    resetIfNotToday();
    day_ = today();
    scope_ = scope;
    // A refusal for the whole service says nothing about this device's own time, so its count
    // stays.
    if (scope == DailyLimitScope::device)
        remainingSeconds_ = 0;
    afterChange();
}

void DailyUsageLimit::seedControlledCapture(std::optional<qint64> seconds, std::optional<DailyLimitScope> scope)
{
    reset();
    day_ = today();
    remainingSeconds_ = seconds;
    // An explicit scope wins; without one, 0 seconds implies the device scope, as in
    // remainingSecondsObserved.
    scope_ = scope ? scope : (seconds == 0 ? std::optional(DailyLimitScope::device) : std::nullopt);
    // Set after reset(), which clears it; it also holds back the notice for later changes on the
    // same day.
    lowNoticeGiven_ = true;
    rescheduleMidnightTimer();
    notifyListeners();
}

DailyUsageLimit::ListenerId DailyUsageLimit::addListener(Listener listener)
{
    const ListenerId id = nextListenerId_++;
    listeners_.emplace(id, std::move(listener));
    if (!midnightTimerRunning_)
        rescheduleMidnightTimer();
    return id;
}

void DailyUsageLimit::removeListener(ListenerId id)
{
    listeners_.erase(id);
    // With no listeners left, this only cancels: the pending timer's generation becomes outdated.
    if (listeners_.empty())
        rescheduleMidnightTimer();
}

void DailyUsageLimit::resetIfNotToday()
{
    if (day_ != today())
        reset();
}

void DailyUsageLimit::reset()
{
    day_.reset();
    remainingSeconds_.reset();
    scope_.reset();
    lowNoticeGiven_ = false;
}

void DailyUsageLimit::afterChange()
{
    if (!lowNoticeGiven_ && view().indicator() == DailyIndicator::low) {
        // Set before emitting, so that a slot that changes the state again cannot trigger a second
        // notice.
        lowNoticeGiven_ = true;
        runGuarded(QStringLiteral("DailyUsageLimit.lowTimeNotice"), [this] { Q_EMIT lowTimeNotice(); });
    }
    rescheduleMidnightTimer();
    notifyListeners();
}

void DailyUsageLimit::notifyListeners()
{
    // A listener may remove itself or another while being called.
    const std::map<ListenerId, Listener> listeners = listeners_;
    for (const auto& [id, listener] : listeners)
        runGuarded(QStringLiteral("DailyUsageLimit listener"), listener);
}

void DailyUsageLimit::rescheduleMidnightTimer()
{
    // A timer that is no longer the current generation does nothing when it fires.
    const quint64 generation = ++midnightTimerGeneration_;
    midnightTimerRunning_ = false;
    // Without a stored day there is nothing to expire, and without listeners nobody to tell.
    if (!day_ || listeners_.empty())
        return;
    const QDateTime now = clock_->now().toLocalTime();
    const QDateTime nextMidnight(now.date().addDays(1), QTime(0, 0), Qt::LocalTime);
    // At least 1 ms, so the wait is never zero or negative.
    const auto untilMidnight = std::chrono::milliseconds(std::max<qint64>(now.msecsTo(nextMidnight), 1));
    midnightTimerRunning_ = true;
    const QPointer<DailyUsageLimit> self(this);
    Clock* clock = clock_;
    auto waitForMidnight = [self, clock, generation, untilMidnight]() -> QCoro::Task<void> {
        co_await clock->delay(untilMidnight);
        if (!self || self->midnightTimerGeneration_ != generation)
            co_return;
        self->midnightTimerRunning_ = false;
        // If the date has not changed when the wait ends, for instance after the clock was set
        // back, the state is kept and a new wait begins.
        if (self->day_ && *self->day_ != self->today()) {
            self->reset();
            self->notifyListeners();
        }
        // Checked again because a listener may have destroyed this object.
        if (self)
            self->rescheduleMidnightTimer();
    };
    runDetached(std::move(waitForMidnight), QStringLiteral("DailyUsageLimit midnight timer"));
}

} // namespace kelmora
