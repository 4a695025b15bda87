/*
 * Exercises the daily limit's state as observations arrive and a virtual clock moves through days.
 * Each test feeds remaining seconds or a reached scope into the limit, then reads its view and the
 * counts of listener calls and low-time notices. Days are local calendar days, so the fixture pins
 * the process to one time zone before the clock and the limit are created. Advancing the clock is
 * what brings midnight, including one after a day of 23 hours.
 */
#include "app/conversation/client/daily_limit_blocked_exception.h"
#include "app/conversation/client/daily_usage_limit.h"
#include "base/errors.h"
#include "tests/support/pending_events.h"
#include "tests/support/qt_printers.h"
#include "tests/support/virtual_clock.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace kelmora::test {
namespace {

using namespace std::chrono_literals;

// Local time is Warsaw's for these tests: summer time starts on 2025-03-30 at 02:00.
class WarsawTime {
public:
    // Saves the current setting before replacing it. The C library caches the zone, so tzset is
    // needed after each change of the variable.
    WarsawTime()
    {
        // A null result means the variable was unset, which is kept apart from an empty value so
        // that the destructor can restore either.
        if (const char* previous = std::getenv("TZ"))
            previous_ = previous;
        qputenv("TZ", "Europe/Warsaw");
        tzset();
    }
    ~WarsawTime()
    {
        if (previous_)
            qputenv("TZ", *previous_);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    // Empty when the variable was not set before; the destructor then removes it instead of
    // writing a value.
    std::optional<QByteArray> previous_;
};

// Names the zone explicitly, so the result does not depend on the process's local time.
QDateTime warsaw(int year, int month, int day, int hour, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone("Europe/Warsaw"));
}

class DailyUsageLimitTest : public ::testing::Test {
protected:
    // Called only by tests that need it, because having a listener also starts the midnight timer
    // once a day is stored.
    void listen()
    {
        limit.addListener([this] { ++changes; });
    }

    // Members are built in order and destroyed in reverse, so the zone is in force for the whole
    // life of the clock and the limit.
    WarsawTime warsawTime;
    // Starting at noon makes an advance of 12 hours land exactly on midnight.
    VirtualClock clock{warsaw(2025, 1, 9, 12)};
    DailyUsageLimit limit{clock};
    int changes = 0;
    int lowNotices = 0;
    // This initializer uses the limit and the counter, so it has to stay below both.
    QMetaObject::Connection lowNoticeConnection
        = QObject::connect(&limit, &DailyUsageLimit::lowTimeNotice, [this] { ++lowNotices; });
};

TEST_F(DailyUsageLimitTest, IndicatorFollowsTheMinutesLeft)
{
    struct SecondsCase {
        qint64 seconds;
        DailyIndicator indicator;
        std::optional<DailyRemaining> remaining;
    };
    // Seconds are rounded down to whole minutes. 1860 is 31 minutes and hidden, 1800 is 30 and
    // shown; 660 is a full 11 and normal, but 659 counts as 10 and is low.
    const QList<SecondsCase> cases{
        {1860, DailyIndicator::hidden, std::nullopt},
        {1800, DailyIndicator::normal, DailyRemaining{DailyRemainingKind::minutes, 0, 30}},
        {660, DailyIndicator::normal, DailyRemaining{DailyRemainingKind::minutes, 0, 11}},
        {659, DailyIndicator::low, DailyRemaining{DailyRemainingKind::minutes, 0, 10}},
        {59, DailyIndicator::low, DailyRemaining{DailyRemainingKind::lessThanMinute, 0, 0}},
        {0, DailyIndicator::exhausted, DailyRemaining::exhausted()},
    };
    for (const SecondsCase& secondsCase : cases) {
        SCOPED_TRACE(secondsCase.seconds);
        const DailyUsageView view(std::nullopt, secondsCase.seconds);
        // Both sides fold exhausted into low, so one table can serve the bare view and the limit.
        EXPECT_EQ(view.indicator() == DailyIndicator::exhausted ? DailyIndicator::low : view.indicator(),
                  secondsCase.indicator == DailyIndicator::exhausted ? DailyIndicator::low : secondsCase.indicator)
            << "a bare view of zero seconds is low; the limit turns zero into the device scope";
    }
    for (const SecondsCase& secondsCase : cases) {
        SCOPED_TRACE(secondsCase.seconds);
        // A fresh limit for each row keeps a scope or notice of one row from leaking into the
        // next.
        DailyUsageLimit fresh(clock);
        fresh.remainingSecondsObserved(secondsCase.seconds, std::nullopt);
        EXPECT_EQ(fresh.view().indicator(), secondsCase.indicator);
        EXPECT_EQ(fresh.view().dailyRemaining(), secondsCase.remaining);
        EXPECT_EQ(fresh.view().blocks(), secondsCase.seconds == 0);
    }
}

TEST_F(DailyUsageLimitTest, RemainingTimeOfMinutes)
{
    EXPECT_EQ(DailyRemaining::ofMinutes(0), (DailyRemaining{DailyRemainingKind::lessThanMinute, 0, 0}));
    EXPECT_EQ(DailyRemaining::ofMinutes(59), (DailyRemaining{DailyRemainingKind::minutes, 0, 59}));
    EXPECT_EQ(DailyRemaining::ofMinutes(60), (DailyRemaining{DailyRemainingKind::hours, 1, 0}));
    // Whole hours and mixed values are separate kinds: 60 gives 1 hour, 61 gives 1 hour and 1
    // minute.
    EXPECT_EQ(DailyRemaining::ofMinutes(61), (DailyRemaining{DailyRemainingKind::hoursAndMinutes, 1, 1}));
    EXPECT_EQ(DailyRemaining::ofMinutes(61).toTextForm().kind, QStringLiteral("hoursAndMinutes"));
}

TEST_F(DailyUsageLimitTest, LowTimeIsAnnouncedOnceADay)
{
    listen();
    limit.remainingSecondsObserved(1800, std::nullopt);
    EXPECT_EQ(lowNotices, 0);
    limit.remainingSecondsObserved(659, QStringLiteral("2025-01-09"));
    EXPECT_EQ(lowNotices, 1);
    limit.remainingSecondsObserved(300, std::nullopt);
    limit.remainingSecondsObserved(120, std::nullopt);
    EXPECT_EQ(lowNotices, 1);
    // Every one of the four observations notifies listeners, although only the first low one
    // raised the notice.
    EXPECT_EQ(changes, 4);

    // Noon plus 12 hours starts 10 January, which makes the notice available again.
    clock.advance(12h);
    limit.remainingSecondsObserved(500, std::nullopt);
    EXPECT_EQ(lowNotices, 2) << "a new day announces again";
}

TEST_F(DailyUsageLimitTest, ObservationsOfAnotherDayAreIgnored)
{
    listen();
    // The clock still says 9 January, so the whole observation is dropped: no value, no listener
    // call and no notice, although 500 seconds would be low.
    limit.remainingSecondsObserved(500, QStringLiteral("2025-01-10"));
    EXPECT_FALSE(limit.view().remainingSeconds());
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(lowNotices, 0);
}

TEST_F(DailyUsageLimitTest, ScopesAndNegativeSeconds)
{
    // A negative count is stored as zero, and zero sets the device scope.
    limit.remainingSecondsObserved(-5, std::nullopt);
    EXPECT_EQ(limit.view().remainingSeconds(), 0);
    EXPECT_EQ(limit.view().scope(), DailyLimitScope::device);

    DailyUsageLimit service(clock);
    service.remainingSecondsObserved(1200, std::nullopt);
    service.limitReached(DailyLimitScope::service);
    EXPECT_TRUE(service.view().blocks());
    // A service limit blocks without showing the indicator and keeps the seconds already known,
    // whereas a device limit sets them to zero, as checked below.
    EXPECT_EQ(service.view().indicator(), DailyIndicator::hidden);
    EXPECT_EQ(service.view().remainingSeconds(), 1200);
    service.remainingSecondsObserved(1000, std::nullopt);
    EXPECT_EQ(service.view().scope(), DailyLimitScope::service) << "a positive count keeps today's scope";

    DailyUsageLimit device(clock);
    device.remainingSecondsObserved(1200, std::nullopt);
    device.limitReached(DailyLimitScope::device);
    EXPECT_EQ(device.view().remainingSeconds(), 0);
    EXPECT_EQ(device.view().dailyRemaining(), DailyRemaining::exhausted());
}

TEST_F(DailyUsageLimitTest, YesterdaysStateIsHiddenBeforeTheTimerAndResetByTheNextObservation)
{
    limit.remainingSecondsObserved(0, std::nullopt);
    // It is now 01:00 on the next day. Nobody listens, so no timer has reset the state, and the
    // view itself has to compare the stored day with today.
    clock.advance(13h);
    EXPECT_FALSE(limit.view().blocks());
    EXPECT_FALSE(limit.view().remainingSeconds());
    limit.remainingSecondsObserved(1500, std::nullopt);
    EXPECT_FALSE(limit.view().scope()) << "the old day's scope is gone";
    EXPECT_EQ(limit.view().remainingSeconds(), 1500);
}

TEST_F(DailyUsageLimitTest, MidnightTimerRunsOnlyWhileSomeoneListens)
{
    limit.remainingSecondsObserved(1500, std::nullopt);
    EXPECT_FALSE(limit.isMidnightTimerRunning());
    // The timer needs both a listener and a stored day. Here the day came first; the last part of
    // this test has the listener without a day.
    const auto id = limit.addListener([] {});
    EXPECT_TRUE(limit.isMidnightTimerRunning());
    limit.removeListener(id);
    EXPECT_FALSE(limit.isMidnightTimerRunning());
    clock.advance(12h);
    runPendingEvents();
    EXPECT_FALSE(limit.isMidnightTimerRunning());

    DailyUsageLimit empty(clock);
    empty.addListener([] {});
    EXPECT_FALSE(empty.isMidnightTimerRunning()) << "no day stored";
}

TEST_F(DailyUsageLimitTest, MidnightResetsAcrossADaylightSavingChange)
{
    clock.setNow(warsaw(2025, 3, 29, 22));
    listen();
    limit.remainingSecondsObserved(600, std::nullopt);
    EXPECT_EQ(changes, 1);
    // Stops one millisecond before midnight to show that the reset does not come early.
    clock.advance(2h - 1ms);
    EXPECT_EQ(changes, 1);
    clock.advance(1ms);
    EXPECT_EQ(changes, 2) << "reset at midnight";
    EXPECT_FALSE(limit.view().remainingSeconds());
    EXPECT_FALSE(limit.isMidnightTimerRunning()) << "nothing stored after the reset";

    // 2025-03-30 has 23 hours in Warsaw.
    limit.remainingSecondsObserved(900, std::nullopt);
    EXPECT_EQ(changes, 3);
    // From midnight to midnight is 23 hours here, so a fixed delay of 24 hours would reset an hour
    // late. The delay has to come from the local calendar.
    clock.advance(23h - 1ms);
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(limit.view().remainingSeconds(), 900);
    clock.advance(1ms);
    EXPECT_EQ(changes, 4);
    EXPECT_FALSE(limit.view().remainingSeconds());
}

TEST_F(DailyUsageLimitTest, SeededCaptureNeverAnnouncesLowTime)
{
    listen();
    limit.seedControlledCapture(300, std::nullopt);
    EXPECT_EQ(limit.view().indicator(), DailyIndicator::low);
    EXPECT_EQ(lowNotices, 0);
    EXPECT_EQ(changes, 1);
    // The seeding also silences later real observations of that day: 200 seconds is low, yet no
    // notice follows.
    limit.remainingSecondsObserved(200, std::nullopt);
    EXPECT_EQ(lowNotices, 0);
    // Zero without a scope becomes the device scope, as with an observation; a scope passed in is
    // kept as given.
    limit.seedControlledCapture(0, std::nullopt);
    EXPECT_EQ(limit.view().scope(), DailyLimitScope::device);
    limit.seedControlledCapture(100, DailyLimitScope::service);
    EXPECT_EQ(limit.view().scope(), DailyLimitScope::service);
}

TEST_F(DailyUsageLimitTest, ListenerThatThrowsDoesNotStopTheOthers)
{
    // Registered before the counting listener, so the count reaches one only if the exception is
    // contained and the loop goes on.
    limit.addListener([] { throw StateError(QStringLiteral("listener")); });
    listen();
    limit.remainingSecondsObserved(100, std::nullopt);
    EXPECT_EQ(changes, 1);
}

TEST(DailyLimitBlockedException, TextFormIsItsName)
{
    EXPECT_EQ(DailyLimitBlockedException().text(), QStringLiteral("DailyLimitBlockedException"));
}

} // namespace
} // namespace kelmora::test
