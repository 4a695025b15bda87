/*
 * Checks where the history stands after it is resized, filled or scrolled, and how much of it is
 * built to show that. The first fixture moves the scroll bar's value directly and pumps frames so
 * that rows near the view can be built. The second adds a real end scroller, attached to the
 * history's own scroll position and told of size changes through the metrics action. Building rows
 * can change the scroll range, so the tests pump frames before they compare a value with the
 * maximum.
 */
#include "app/components/foundation/eased_scroll.h"
#include "app/components/foundation/overlay_scroll_bar.h"
#include "app/core/state/file_turn_packing.h"
#include "app/screens/conversation/history/conversation_history_end_scroller.h"
#include "app/screens/conversation/history/history_scroll_bar_position.h"
#include "tests/app/screens/conversation/history/history_fixture.h"
#include "tests/support/frame_pump.h"
#include "tests/support/task_probe.h"
#include "tests/support/ui_lookup.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QVariantAnimation>

namespace kelmora::test {
namespace {

class HistoryScrollingTest : public HistoryTest {
protected:
    void showTurns(int count)
    {
        // The same count gives the same ids and texts again, so a second call with it changes
        // nothing in the content.
        TurnList turns;
        for (int i = 1; i <= count; ++i)
            turns.append(exchange(QStringLiteral("turn-%1").arg(i), QStringLiteral("Message %1").arg(i),
                                  QStringLiteral("Reply %1").arg(i)));
        show({.greeting = QStringLiteral("Hello"), .turns = turns});
    }

    // The dock below grows or shrinks: the history's viewport changes height.
    void resizeViewport(int height)
    {
        // Host and history are sized one after the other because no layout connects them.
        host->resize(host->width(), height);
        history->resize(host->size());
        pumpFrames(stage.frames(), 2);
    }

    QScrollBar* position() const { return history->scrollBar(); }

    // As the scroller's reveal does: rows built near the end change the end, so move again.
    void scrollTo(int belowEnd)
    {
        // The maximum is read anew in each pass, because rows built in the last frame may have
        // changed it.
        for (int pass = 0; pass < 6; ++pass) {
            position()->setValue(position()->maximum() - belowEnd);
            pumpFrames(stage.frames());
        }
    }
};

// A smaller viewport raises the maximum. A list that stood at the end must move along with it, and
// a single pixel above the end already counts as having left it.
TEST_F(HistoryScrollingTest, AViewportChangeKeepsTheEndOnlyWhenTheListStoodAtIt)
{
    struct Case {
        const char* name;
        int belowEnd;
        bool follows;
    };
    const Case cases[] = {{"at the end", 0, true}, {"one pixel above", 1, false}, {"scrolled up", 400, false}};
    for (const Case& c : cases) {
        resizeViewport(1000);
        showTurns(20);
        // Leaves room to stand 400 above the end without reaching the top.
        ASSERT_GT(position()->maximum(), 500) << c.name;
        scrollTo(c.belowEnd);
        const int before = position()->value();
        resizeViewport(800);
        if (c.follows) {
            EXPECT_EQ(position()->value(), position()->maximum()) << c.name;
        } else {
            EXPECT_EQ(position()->value(), before) << c.name;
        }
    }
}

TEST_F(HistoryScrollingTest, ALongHistoryBuildsOnlyTheRowsNearItsViewAndKeepsTheViewStillWhileBuildingAbove)
{
    showTurns(60);
    scrollTo(0);
    // Built: the rows near the top, where it was first shown, and near the end.
    const qsizetype built = history->rowsMade();
    // 60 turns, the greeting and the notice make 62 rows, so a smaller count means that some were
    // left unbuilt.
    EXPECT_LT(built, 62);
    EXPECT_TRUE(find(QStringLiteral("tutor-turn-turn-60-reply")));
    EXPECT_FALSE(find(QStringLiteral("tutor-turn-turn-30-reply")));

    // Scrolling up builds the rows coming near; what was on screen moves by the scroll only.
    QWidget* last = find(QStringLiteral("tutor-turn-turn-60-reply"));
    const int before = last->mapTo(history, QPoint()).y();
    for (int step = 1; step <= 8; ++step) {
        // Read in each step rather than counted down from the start, since building rows above may
        // change the bar's value to hold the view still.
        const int from = position()->value();
        position()->setValue(from - 300);
        pumpFrames(stage.frames());
        EXPECT_EQ(last->mapTo(history, QPoint()).y(), before + 300 * step) << step;
    }
    EXPECT_GT(history->rowsMade(), built);
}

TEST_F(HistoryScrollingTest, ALongStoredHistoryOpensAtItsEndAndReadsOnlyTheTurnsNearIt)
{
    // Held packed, as the file's reader leaves a conversation.
    TurnList turns;
    for (int i = 1; i <= 640; ++i)
        turns.appendPacking(exchange(QStringLiteral("turn-%1").arg(i), QStringLiteral("Message %1").arg(i),
                                     QStringLiteral("Reply %1").arg(i)),
                            fileTurnPacking());
    // Copies of a turn list share their chunks, so reading done by the history through its props
    // shows in the test's own list.
    const auto unpackedChunks = [&turns] {
        return std::count_if(turns.chunks().begin(), turns.chunks().end(),
                             [](const std::shared_ptr<const TurnList::Chunk>& chunk) { return !chunk->isPacked(); });
    };
    ConversationHistoryProps props{.greeting = QStringLiteral("Hello"), .turns = turns};
    show(props);
    EXPECT_EQ(position()->value(), position()->maximum());
    EXPECT_TRUE(find(QStringLiteral("tutor-turn-turn-640-reply")));
    EXPECT_FALSE(find(QStringLiteral("chat-bubble-greeting"))) << "the top is not built";
    EXPECT_LT(history->rowsMade(), 20) << "a screen and one more of 640 turns";
    EXPECT_EQ(unpackedChunks(), 1) << "only the last of ten chunks was read";

    // A new turn: its row is made, and still nothing far from the end is read.
    const qsizetype made = history->rowsMade();
    // Only the copy in the props grows. The test's list stays at 640 turns, so a chunk made for
    // the new turn would not be in the count.
    props.turns.append(exchange(QStringLiteral("turn-641"), QStringLiteral("New"), QStringLiteral("Reply")));
    history->apply(props);
    position()->setValue(position()->maximum());
    pumpFrames(stage.frames());
    EXPECT_TRUE(find(QStringLiteral("tutor-turn-turn-641-reply")));
    EXPECT_EQ(history->rowsMade(), made + 1);
    EXPECT_EQ(unpackedChunks(), 1);

    // The scroll bar stands for the whole history: the top is reached and built when asked for.
    position()->setValue(0);
    pumpFrames(stage.frames(), 3);
    EXPECT_TRUE(find(QStringLiteral("chat-bubble-greeting")));
    EXPECT_TRUE(find(QStringLiteral("tutor-turn-turn-1-reply")));
    // The first chunk now counts too; the eight in between stay packed, although the view went
    // from one end to the other.
    EXPECT_EQ(unpackedChunks(), 2);
}

TEST_F(HistoryScrollingTest, ContentThatChangesSizeTellsTheScroller)
{
    int changes = 0;
    history->setActions({.onHistoryMetricsChanged = [&] { ++changes; }});
    showTurns(2);
    // The first layout may report more than once, so its count is only the base for the
    // comparisons that follow.
    const int afterFirst = changes;
    showTurns(2);
    EXPECT_EQ(changes, afterFirst) << "nothing changed size";
    showTurns(3);
    EXPECT_GT(changes, afterFirst);
}

TEST_F(HistoryScrollingTest, ScrollbarDrawsOnlyAThumbAlwaysShownWhileTheListScrolls)
{
    showTurns(1);
    // One turn fits the view, and with nothing to scroll there is no thumb.
    EXPECT_TRUE(history->scrollbar()->thumbRect().isEmpty());
    showTurns(30);
    const QRect thumb = history->scrollbar()->thumbRect();
    EXPECT_EQ(thumb.width(), 7);
    EXPECT_EQ(thumb.x(), 2);
    EXPECT_EQ(history->scrollbar()->mapTo(history, history->scrollbar()->rect().topRight()),
              QPoint(history->width() - 1, 0));
    EXPECT_EQ(history->scrollbar()->height(), history->height());
    EXPECT_EQ(history->scrollbar()->thumbOpacity(), 1.0) << "shown before any scrolling";
    EXPECT_FALSE(history->scrollBar()->isVisible()) << "no platform bar";
    EXPECT_FALSE(history->list()->horizontalScrollBar()->isVisible());
    scrollTo(0);
    // QRect::bottom() is the last pixel row inside the thumb, so at the end of the list 2 pixels
    // stay free below it. For a bar 1000 high that is 1000 - 1 - 2 = 997.
    EXPECT_EQ(history->scrollbar()->thumbRect().bottom(), history->scrollbar()->height() - 1 - 2);
    EXPECT_EQ(history->scrollbar()->thumbOpacity(), 1.0);
}

// The real end scroller over the history's own position, as the screen wires them.
class HistoryEndScrollingTest : public HistoryScrollingTest {
protected:
    // Attached before the history is first shown, so the scroller has to cope with a position that
    // is not laid out yet.
    HistoryEndScrollingTest()
    {
        scroller.attach(history->scrollPosition());
        history->setActions({.onHistoryMetricsChanged = [this] { scroller.onHistoryMetricsChanged(); }});
    }

    TurnList turnsUpTo(int count)
    {
        TurnList turns;
        for (int i = 1; i <= count; ++i)
            turns.append(exchange(QStringLiteral("turn-%1").arg(i), QStringLiteral("Message %1").arg(i),
                                  QStringLiteral("Reply %1").arg(i)));
        return turns;
    }

    // Frames until the reveal's passes are over; a running animation is played to its end at
    // once instead of in real time.
    void settleReveal()
    {
        const HistoryScrollBarPosition* position = scrollBarPosition();
        // Twelve frames leave room for several passes. Setting the time to the animation's
        // duration finishes it at once, and the next turn of the loop deals with an animation
        // started after that.
        for (int frame = 0; frame < 12; ++frame) {
            if (position->easing().isRunning())
                position->easing().animation()->setCurrentTime(position->easing().animation()->duration());
            pumpFrames(stage.frames());
        }
    }

    HistoryScrollBarPosition* scrollBarPosition() const
    {
        return qobject_cast<HistoryScrollBarPosition*>(history->scrollPosition());
    }

    // The row's rect in the list's viewport.
    QRect inView(const QString& id) const
    {
        const QWidget* row = find(id);
        EXPECT_NE(row, nullptr) << id.toStdString();
        return row ? QRect(row->mapTo(history->list()->viewport(), QPoint()), row->size()) : QRect();
    }

    // A missing row gives an empty rect, which QRect::contains rejects, so it counts as not shown.
    bool fullyShown(const QString& id) const { return history->list()->viewport()->rect().contains(inView(id)); }

    // The stage belongs to the base fixture, so its frames exist before the scroller is built and
    // outlast it.
    ConversationHistoryEndScroller scroller{{.frames = stage.frames()}};
};

TEST_F(HistoryEndScrollingTest, ThePositionIsAttachedOnlyOnceTheListIsLaidOut)
{
    HistoryScrollPosition* position = history->scrollPosition();
    ASSERT_NE(scrollBarPosition(), nullptr);
    EXPECT_FALSE(position->isAttached()) << "not shown yet";
    showTurns(20);
    EXPECT_TRUE(position->isAttached());
    EXPECT_GT(position->maximum(), 0);
    // 100.6 tells rounding from cutting off: it must land on 101, not 100, and offset then reports
    // the rounded value.
    position->jumpTo(100.6);
    EXPECT_EQ(history->scrollBar()->value(), 101) << "whole pixels";
    EXPECT_EQ(position->offset(), history->scrollBar()->value());
}

TEST_F(HistoryEndScrollingTest, ANewTurnIsBroughtIntoViewByTheRevealAfterItsLayout)
{
    struct Case {
        const char* name;
        bool immediately;
    };
    for (const Case& c : {Case{"jumping", true}, Case{"animated", false}}) {
        resizeViewport(700);
        // The second case finds 21 turns left by the first; going back to 20 makes turn-21 new
        // again.
        show({.greeting = QStringLiteral("Hello"), .turns = turnsUpTo(20)});
        scroller.revealAfterLayout(true);
        settleReveal();
        ASSERT_TRUE(fullyShown(QStringLiteral("tutor-turn-turn-20-reply"))) << c.name;

        // Scrolled up, so only the reveal brings the new turn in, as it does after a send.
        history->scrollBar()->setValue(history->scrollBar()->maximum() - 900);
        pumpFrames(stage.frames());
        // Applied without show, so no frame has passed when the reveal is asked for, and it has to
        // wait for the new row's layout.
        history->apply({.greeting = QStringLiteral("Hello"), .turns = turnsUpTo(21)});
        scroller.revealAfterLayout(c.immediately);
        settleReveal();
        EXPECT_TRUE(fullyShown(QStringLiteral("tutor-turn-turn-21-reply"))) << c.name;
        EXPECT_EQ(history->scrollBar()->value(), history->scrollBar()->maximum()) << c.name;
    }
}

TEST_F(HistoryEndScrollingTest, GrowingContentFollowsTheEndOnlyWhileTheLearnerStoodThere)
{
    struct Case {
        const char* name;
        int scrolledUp;
        bool follows;
    };
    for (const Case& c : {Case{"at the end", 0, true}, Case{"scrolled up", 900, false}}) {
        resizeViewport(700);
        show({.greeting = QStringLiteral("Hello"), .turns = turnsUpTo(12)});
        scroller.revealAfterLayout(true);
        settleReveal();
        history->scrollBar()->setValue(history->scrollBar()->maximum() - c.scrolledUp);
        pumpFrames(stage.frames(), 2);
        const int before = history->scrollBar()->value();

        // The last turn grows in place (its correction shows) without a reveal.
        TurnList grown = turnsUpTo(12);
        // Index 11 is turn-12, the last of twelve. Its id stays the same, so this is a change to
        // that turn and not a new one.
        grown.replace(11, withCorrection(grown[11], QStringLiteral("I went."), QStringLiteral("Past tense.")));
        show({.greeting = QStringLiteral("Hello"), .turns = grown});
        pumpFrames(stage.frames(), 3);
        if (c.follows) {
            EXPECT_GT(history->scrollBar()->value(), before) << c.name;
            EXPECT_EQ(history->scrollBar()->value(), history->scrollBar()->maximum()) << c.name;
            EXPECT_TRUE(fullyShown(QStringLiteral("correction-turn-12-card"))) << c.name;
        } else {
            EXPECT_EQ(history->scrollBar()->value(), before) << c.name << ": the learner is not pulled down";
        }
    }
}

TEST_F(HistoryEndScrollingTest, AnAnimationCutShortOrOutlivedStillEndsItsWait)
{
    showTurns(20);
    HistoryScrollPosition* position = history->scrollPosition();
    TaskProbe<void> cut(position->animateTo(position->maximum(), std::chrono::milliseconds(180)));
    EXPECT_FALSE(cut.isDone());
    // Code waiting for an animation must go on when a jump cuts it off, or its wait would never
    // end.
    position->jumpTo(0);
    EXPECT_TRUE(cut.isDone()) << "a jump ends the animation";
    EXPECT_EQ(history->scrollBar()->value(), 0);

    TaskProbe<void> outlived(position->animateTo(position->maximum(), std::chrono::milliseconds(180)));
    EXPECT_FALSE(outlived.isDone());
    delete history;
    // The fixture's pointer is cleared because the widget it named is gone.
    history = nullptr;
    EXPECT_TRUE(outlived.isDone()) << "the history went away";
}

} // namespace
} // namespace kelmora::test
