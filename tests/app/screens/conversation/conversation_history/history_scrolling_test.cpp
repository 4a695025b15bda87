/*
 * Drives the conversation history through its scroll bar and viewport size, then checks what stays
 * in place, which rows get built, when size changes are reported and where the thumb is drawn. The
 * helpers fill the history with numbered turns, resize host and history together, and scroll to a
 * distance from the end. Frames are pumped after a resize or scroll because rows are built and the
 * range settles over frames.
 */
#include "app/screens/conversation/conversation_history/history_scrollbar.h"
#include "tests/app/screens/conversation/conversation_history/history_fixture.h"
#include "tests/support/frame_pump.h"
#include "tests/support/ui_lookup.h"

#include <QScrollBar>

namespace kelmora {
namespace {

class HistoryScrollingTest : public HistoryTest {
protected:
    // Numbering starts at 1, so the last of 60 turns has the id turn-60. The same count gives the
    // same content, which the metrics test relies on.
    void showTurns(int count)
    {
        TurnList turns;
        for (int i = 1; i <= count; ++i)
            turns.append(exchange(QStringLiteral("turn-%1").arg(i), QStringLiteral("Message %1").arg(i),
                                  QStringLiteral("Reply %1").arg(i)));
        show({.greeting = QStringLiteral("Hello"), .turns = turns});
    }

    // The dock below grows or shrinks: the history's viewport changes height.
    void resizeViewport(int height)
    {
        host->resize(host->width(), height);
        history->resize(host->size());
        pumpFrames(stage.frames(), 2);
    }

    QScrollBar* position() const { return history->scrollPosition(); }

    // As the scroller's reveal does: rows built near the end change the end, so move again.
    void scrollTo(int belowEnd)
    {
        // maximum() is read afresh in each pass, since the previous pass may have built rows and
        // moved the end.
        for (int pass = 0; pass < 6; ++pass) {
            position()->setValue(position()->maximum() - belowEnd);
            pumpFrames(stage.frames());
        }
    }
};

TEST_F(HistoryScrollingTest, AViewportChangeKeepsTheEndOnlyWhenTheListStoodAtIt)
{
    struct Case {
        const char* name;
        int belowEnd;
        bool follows;
    };
    const Case cases[] = {{"at the end", 0, true}, {"one pixel above", 1, false}, {"scrolled up", 400, false}};
    for (const Case& c : cases) {
        // The case before left the viewport at 800, so the height is put back before the list is
        // filled.
        resizeViewport(1000);
        showTurns(20);
        // The largest offset is 400, so a range above 500 leaves that position clear of the top as
        // well as of the end.
        ASSERT_GT(position()->maximum(), 500) << c.name;
        scrollTo(c.belowEnd);
        const int before = position()->value();
        // With unchanged content, losing 200 pixels of viewport raises maximum() by 200, so
        // staying at the end and keeping the old value are different results.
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
    EXPECT_LT(built, 62);
    EXPECT_TRUE(find(QStringLiteral("tutor-turn-turn-60-reply")));
    EXPECT_FALSE(find(QStringLiteral("tutor-turn-turn-30-reply")));

    // Scrolling up builds the rows coming near; what was on screen moves by the scroll only.
    QWidget* last = find(QStringLiteral("tutor-turn-turn-60-reply"));
    // The same row widget is measured through all the steps, so it has to stay alive after it has
    // left the view.
    const int before = last->mapTo(history, QPoint()).y();
    for (int step = 1; step <= 8; ++step) {
        const int from = position()->value();
        position()->setValue(from - 300);
        pumpFrames(stage.frames());
        // A scroll value 300 lower moves content 300 down, so after step 8 the row stands 2400
        // below its start. A row built above without a matching correction would add its height to
        // that.
        EXPECT_EQ(last->mapTo(history, QPoint()).y(), before + 300 * step) << step;
    }
    // Without newly built rows the steps above would prove nothing about staying still.
    EXPECT_GT(history->rowsMade(), built);
}

TEST_F(HistoryScrollingTest, ContentThatChangesSizeTellsTheScroller)
{
    int changes = 0;
    history->setActions({.onHistoryMetricsChanged = [&] { ++changes; }});
    showTurns(2);
    const int afterFirst = changes;
    showTurns(2);
    // The same two turns are shown again, so no report may come; the third turn below adds height
    // and must cause one.
    EXPECT_EQ(changes, afterFirst) << "nothing changed size";
    showTurns(3);
    EXPECT_GT(changes, afterFirst);
}

TEST_F(HistoryScrollingTest, ScrollbarDrawsOnlyAThumbWhileTheListScrolls)
{
    showTurns(1);
    EXPECT_TRUE(history->scrollbar()->thumbRect().isEmpty());
    showTurns(30);
    const QRect thumb = history->scrollbar()->thumbRect();
    EXPECT_EQ(thumb.width(), 7);
    EXPECT_EQ(thumb.x(), 2);
    EXPECT_EQ(history->scrollbar()->geometry().right(), history->width() - 1);
    scrollTo(0);
    // bottom() is the last pixel inside the thumb, so at the end of the list 2 free pixels remain
    // below it.
    EXPECT_EQ(history->scrollbar()->thumbRect().bottom(), history->scrollbar()->height() - 1 - 2);
}

} // namespace
} // namespace kelmora
