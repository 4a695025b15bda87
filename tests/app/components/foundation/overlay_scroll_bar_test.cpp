/*
 * Exercises a scroll bar drawn over a QScrollArea, which mirrors and moves the area's own vertical
 * QScrollBar. makeBar() builds an area with content and returns the overlay, and positionOf()
 * finds the real bar behind it, so tests can act on one and check the other. For thumbs shown only
 * while scrolling, a ManualAnimationDriver moves time forward in set steps, which makes hold and
 * fade exact.
 */
#include "app/components/foundation/overlay_scroll_bar.h"
#include "tests/support/manual_animation_driver.h"
#include "tests/support/pending_events.h"
#include "tests/support/screenshot.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

using namespace std::chrono_literals;
using ui::OverlayScrollBar;
using ui::ThumbVisibility;

// A 300 high area over content of the given height; its bar has 296 of track.
class OverlayScrollBarTest : public ::testing::Test {
protected:
    // With the default 1200 of content the scroll range is 1200 - 300 = 900. The overlay is made
    // before the content is set, so it has to follow a range that changes later, and the pending
    // events run before the bar is returned so that its geometry is settled.
    OverlayScrollBar* makeBar(ThumbVisibility visibility, int contentHeight = 1200, QPoint at = {})
    {
        auto* area = new QScrollArea(&window);
        area->setFrameShape(QFrame::NoFrame);
        area->setGeometry(QRect(at, QSize(400, 300)));
        auto* bar = new OverlayScrollBar(area, visibility);
        auto* content = new QWidget;
        content->resize(400, contentHeight);
        content->setStyleSheet(QStringLiteral("background: #F8F4ED"));
        area->setWidget(content);
        area->show();
        window.resize(900, 320);
        window.show();
        runPendingEvents();
        return bar;
    }

    static QScrollBar* positionOf(OverlayScrollBar* bar)
    {
        // The cast relies on the overlay being a direct child of its area.
        return static_cast<QScrollArea*>(bar->parentWidget())->verticalScrollBar();
    }

    QWidget window;
};

TEST_F(OverlayScrollBarTest, StandsAtTheAreasRightEdgeInPlaceOfThePlatformBars)
{
    OverlayScrollBar* bar = new OverlayScrollBar(new QScrollArea(&window), ThumbVisibility::always);
    auto* area = static_cast<QScrollArea*>(bar->parentWidget());
    area->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    // Larger than the area both ways, so the platform would want to show both of its bars.
    content->resize(1200, 1200);
    area->setWidget(content);
    area->setGeometry(0, 0, 400, 300);
    window.show();
    runPendingEvents();
    EXPECT_EQ(bar->geometry(), QRect(400 - 11, 0, 11, 300));
    EXPECT_FALSE(area->verticalScrollBar()->isVisible());
    EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
    EXPECT_EQ(area->viewport()->width(), 400) << "the bar takes nothing from the view";

    // Only the area is resized; the overlay has to follow by itself.
    area->resize(250, 180);
    runPendingEvents();
    EXPECT_EQ(bar->geometry(), QRect(250 - 11, 0, 11, 180));
}

TEST_F(OverlayScrollBarTest, ThumbLengthAndPlaceFollowThePosition)
{
    struct Case {
        const char* name;
        int contentHeight;
        double share; // of the scroll range
        QRect thumb;
    };
    // The thumb takes the visible share of the track, 296 * 300 / 1200 = 74, which leaves 296 - 74
    // = 222 of travel, so half way is 111 down. For 100000 of content the share would be under 1
    // pixel, and the least length of 18 applies. When nothing scrolls, the rectangle is empty.
    const Case cases[] = {
        {"at the top", 1200, 0, QRect(2, 2, 7, 74)},
        {"half way", 1200, 0.5, QRect(2, 2 + 111, 7, 74)},
        {"at the end, 2 above the bottom", 1200, 1, QRect(2, 300 - 2 - 74, 7, 74)},
        {"a very long content keeps a thumb one can hold", 100000, 1, QRect(2, 300 - 2 - 18, 7, 18)},
        {"nothing to scroll", 300, 0, QRect()},
    };
    for (const Case& c : cases) {
        OverlayScrollBar* bar = makeBar(ThumbVisibility::always, c.contentHeight);
        QScrollBar* position = positionOf(bar);
        position->setValue(int(c.share * position->maximum()));
        EXPECT_EQ(bar->thumbRect(), c.thumb) << c.name;
        // Deleting the area takes its overlay along, so the next case starts with an empty window.
        delete bar->parentWidget();
    }
}

TEST_F(OverlayScrollBarTest, DraggingMovesTheAreaAndAPressBesideTheThumbCentresItThere)
{
    OverlayScrollBar* bar = makeBar(ThumbVisibility::always);
    QScrollBar* position = positionOf(bar);
    const QPoint grip(5, bar->thumbRect().center().y());
    QTest::mousePress(bar, Qt::LeftButton, {}, grip);
    EXPECT_EQ(position->value(), 0) << "taking the thumb moves nothing";
    QTest::mouseMove(bar, grip + QPoint(0, 111));
    // One pixel of the thumb stands for 900 / 222, about 4 steps of the range, hence the
    // tolerance.
    EXPECT_NEAR(position->value(), 450, 4) << "half the travel, half the range";
    QTest::mouseMove(bar, grip + QPoint(0, 1000));
    EXPECT_EQ(position->value(), position->maximum()) << "held inside the range";
    QTest::mouseRelease(bar, Qt::LeftButton, {}, grip + QPoint(0, 1000));
    // The pointer goes back to where the drag began; a drag still going on would scroll to the top
    // again.
    QTest::mouseMove(bar, grip);
    EXPECT_EQ(position->value(), position->maximum()) << "let go";

    // The thumb is at the bottom by now, from 224 down, so a press at 100 lands on the bare track.
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(5, 100));
    EXPECT_NEAR(bar->thumbRect().center().y(), 100, 2);
}

TEST_F(OverlayScrollBarTest, AWheelTurnedOverTheBarScrollsTheArea)
{
    OverlayScrollBar* bar = makeBar(ThumbVisibility::always);
    const QPointF at(5, 150);
    // An angle delta of -120 is one notch of a common mouse wheel, turned towards the user, which
    // scrolls down.
    QWheelEvent wheel(at, bar->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(bar, &wheel);
    EXPECT_GT(positionOf(bar)->value(), 0);
}

TEST_F(OverlayScrollBarTest, AThumbShownWhileScrollingFadesOutShortlyAfterTheLastScroll)
{
    // From here time passes only through advanceBy(), so opacities can be checked at exact
    // moments.
    ManualAnimationDriver animations;
    OverlayScrollBar* bar = makeBar(ThumbVisibility::whileScrolling);
    QScrollBar* position = positionOf(bar);
    EXPECT_EQ(bar->thumbOpacity(), 0.0) << "hidden until the area scrolls";
    EXPECT_TRUE(bar->testAttribute(Qt::WA_TransparentForMouseEvents)) << "a hidden thumb takes no press";

    position->setValue(100);
    EXPECT_EQ(bar->thumbOpacity(), 1.0);
    EXPECT_FALSE(bar->testAttribute(Qt::WA_TransparentForMouseEvents));
    animations.advanceBy(500ms);
    EXPECT_EQ(bar->thumbOpacity(), 1.0) << "held a while";
    // Restarts the hold. The next check comes 1000 ms after the first scroll but only 500 ms after
    // this one, so the thumb is still full.
    position->setValue(200);
    animations.advanceBy(500ms);
    EXPECT_EQ(bar->thumbOpacity(), 1.0) << "every scroll holds it again";
    // Now 750 ms after the last scroll, within the fade; the 200 ms that follow bring it to 950
    // ms, when the fade must be over.
    animations.advanceBy(250ms);
    EXPECT_GT(bar->thumbOpacity(), 0.0) << "fading";
    EXPECT_LT(bar->thumbOpacity(), 1.0) << "fading";
    animations.advanceBy(200ms);
    EXPECT_EQ(bar->thumbOpacity(), 0.0);
    EXPECT_TRUE(bar->testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST_F(OverlayScrollBarTest, AThumbShownWhileScrollingStaysWhileItIsHeld)
{
    ManualAnimationDriver animations;
    // Ticks through the hold, as a real clock does.
    KeptRunningAnimation clock;
    OverlayScrollBar* bar = makeBar(ThumbVisibility::whileScrolling);
    QScrollBar* position = positionOf(bar);
    position->setValue(100);
    const QPoint grip(5, bar->thumbRect().center().y());
    QTest::mousePress(bar, Qt::LeftButton, {}, grip);
    QTest::mouseMove(bar, grip + QPoint(0, 40));
    // Far longer than the hold and fade together, so only the pressed button can be keeping the
    // thumb visible.
    animations.advanceBy(3000ms);
    EXPECT_EQ(bar->thumbOpacity(), 1.0);
    EXPECT_GT(position->value(), 100);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, grip + QPoint(0, 40));
    // The hold starts afresh at the release: still full after 500 ms, gone after 1000.
    animations.advanceBy(500ms);
    EXPECT_EQ(bar->thumbOpacity(), 1.0);
    animations.advanceBy(500ms);
    EXPECT_EQ(bar->thumbOpacity(), 0.0);
}

TEST_F(OverlayScrollBarTest, Screenshot)
{
    ManualAnimationDriver animations;
    OverlayScrollBar* always = makeBar(ThumbVisibility::always, 1200, QPoint(10, 10));
    // Placed to the right of the first area, which ends at x = 410, so that one picture shows both
    // kinds.
    OverlayScrollBar* scrolling = makeBar(ThumbVisibility::whileScrolling, 1200, QPoint(460, 10));
    positionOf(always)->setValue(300);
    positionOf(scrolling)->setValue(600);
    animations.advanceBy(700ms);
    // Only checks that a screenshot was saved; the picture itself is not compared with anything
    // here.
    EXPECT_FALSE(saveScreenshot(&window, QStringLiteral("overlay-scroll-bar")).isEmpty());
}

} // namespace
} // namespace kelmora::test
