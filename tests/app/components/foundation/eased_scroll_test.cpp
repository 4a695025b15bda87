/*
 * Drives an eased scroll of a QScrollBar by hand and watches the completion that each start()
 * returns. A TaskProbe around waitFor() shows whether a waiter has been released, and
 * setCurrentTime() on the run's animation stands in for passing time. However a run ends, its
 * waiter has to be released.
 */
#include "app/components/foundation/eased_scroll.h"
#include "tests/support/task_probe.h"

#include <QScrollBar>
#include <QVariantAnimation>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace kelmora::test {
namespace {

using namespace std::chrono_literals;

// Takes the completion by value, so the coroutine keeps its own copy even when the scroll that
// handed it out is destroyed during the wait.
QCoro::Task<void> waitFor(SharedCompletion<void> run)
{
    co_await run;
}

// The members are public because lambdas in a test reach them through an EasedScrollTest&, which
// protected access would not allow from the derived test class.
class EasedScrollTest : public ::testing::Test {
public:
    EasedScrollTest()
    {
        bar->setRange(0, 1000);
        bar->setValue(100);
    }

    // Both objects are held by pointer so that a test can destroy either one in the middle of a
    // run.
    std::unique_ptr<QScrollBar> bar = std::make_unique<QScrollBar>(Qt::Vertical);
    std::unique_ptr<ui::EasedScroll> scroll = std::make_unique<ui::EasedScroll>();
};

TEST_F(EasedScrollTest, EasesOutToTheTargetHeldInsideTheRangeAndEndsThere)
{
    struct Case {
        int target;
        int reached;
    };
    // 5000 is held to the maximum of 1000 and -40 to the minimum of 0. For 700 the way is 600
    // long, so at half time the bar must be past 400.
    for (const Case& c : {Case{700, 700}, Case{5000, 1000}, Case{-40, 0}}) {
        bar->setValue(100);
        TaskProbe<void> waiting(waitFor(scroll->start(bar.get(), c.target, 180ms)));
        QVariantAnimation* animation = scroll->animation();
        ASSERT_NE(animation, nullptr);
        animation->setCurrentTime(90);
        // Ease out: more than half the way at half the time.
        EXPECT_GT(std::abs(bar->value() - 100), std::abs(c.reached - 100) / 2) << c.target;
        EXPECT_FALSE(waiting.isDone()) << c.target;
        // Reaching the full duration makes Qt stop the animation, which ends the run without an
        // event loop.
        animation->setCurrentTime(180);
        EXPECT_EQ(bar->value(), c.reached) << c.target;
        EXPECT_TRUE(waiting.isDone()) << c.target;
        EXPECT_FALSE(scroll->isRunning());
    }
}

TEST_F(EasedScrollTest, ARunEndedEarlyStillReleasesItsWaiter)
{
    struct Case {
        const char* name;
        std::function<void(EasedScrollTest&)> end;
    };
    const Case cases[] = {
        {"stopped", [](EasedScrollTest& t) { t.scroll->stop(); }},
        {"replaced by a new run", [](EasedScrollTest& t) { t.scroll->start(t.bar.get(), 300, 180ms); }},
        {"its bar went away", [](EasedScrollTest& t) { t.bar.reset(); }},
        {"the scroll went away", [](EasedScrollTest& t) { t.scroll.reset(); }},
    };
    for (const Case& c : cases) {
        // Each case gets a new bar and a new scroll, as the last two cases destroy theirs.
        bar = std::make_unique<QScrollBar>(Qt::Vertical);
        bar->setRange(0, 1000);
        scroll = std::make_unique<ui::EasedScroll>();
        TaskProbe<void> waiting(waitFor(scroll->start(bar.get(), 900, 180ms)));
        scroll->animation()->setCurrentTime(40);
        ASSERT_FALSE(waiting.isDone()) << c.name;
        c.end(*this);
        EXPECT_TRUE(waiting.isDone()) << c.name;
    }
}

TEST_F(EasedScrollTest, AReplacingRunStartsWhereTheBarStandsAndLeavesItAlone)
{
    scroll->start(bar.get(), 900, 180ms);
    scroll->animation()->setCurrentTime(60);
    const int reached = bar->value();
    TaskProbe<void> second(waitFor(scroll->start(bar.get(), 200, 180ms)));
    EXPECT_EQ(scroll->animation()->startValue().toInt(), reached);
    scroll->animation()->setCurrentTime(180);
    EXPECT_EQ(bar->value(), 200);
    EXPECT_TRUE(second.isDone());

    // A stopped run moves the bar no further.
    scroll->start(bar.get(), 800, 180ms);
    scroll->stop();
    bar->setValue(50);
    // Moving the stopped run's animation to its end must not write to the bar: it keeps the 50 set
    // by hand and does not go to 800.
    scroll->animation()->setCurrentTime(180);
    EXPECT_EQ(bar->value(), 50);
}

TEST_F(EasedScrollTest, WithoutABarARunEndsAtOnce)
{
    TaskProbe<void> waiting(waitFor(scroll->start(nullptr, 300, 180ms)));
    EXPECT_TRUE(waiting.isDone());
    EXPECT_FALSE(scroll->isRunning());
}

} // namespace
} // namespace kelmora::test
