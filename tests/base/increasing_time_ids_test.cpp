/*
 * Checks that IncreasingTimeIds writes the clock's time as decimal microseconds and counts on from
 * the last id when the clock has not passed it.
 */
#include "base/increasing_time_ids.h"
#include "tests/support/qt_printers.h"
#include "tests/support/virtual_clock.h"

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

using namespace std::chrono_literals;

TEST(IncreasingTimeIds, AreTheTimeInMicrosecondsAndNeverRepeat)
{
    VirtualClock clock;
    IncreasingTimeIds ids(clock);
    const qint64 now = clock.now().toMSecsSinceEpoch() * 1000;
    EXPECT_EQ(ids.next(), QString::number(now));
    EXPECT_EQ(ids.next(), QString::number(now + 1));

    clock.advance(2ms);
    EXPECT_EQ(ids.next(), QString::number(now + 2000));

    // A clock set back does not make an id repeat.
    clock.setNow(clock.now().addSecs(-60));
    // The clock now reads almost a minute before the last id, now + 2000, so the answer is that id
    // plus one.
    EXPECT_EQ(ids.next(), QString::number(now + 2001));
}

} // namespace
} // namespace kelmora::test
