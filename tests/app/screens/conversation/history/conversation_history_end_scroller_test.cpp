/*
 * Checks when and how often the scroller moves a history list to its end, using a fake scroll
 * position that records jumps and animations. A test sets the list's end through currentMaximum,
 * asks for a reveal or reports a size change, then runs frames by hand and reads the record. Since
 * a reveal works in passes after frames, the number of frames run decides how many passes could
 * have happened.
 */
#include "app/components/foundation/frame_scheduler.h"
#include "app/screens/conversation/history/conversation_history_end_scroller.h"
#include "tests/support/fake_history_scroll_position.h"

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

using namespace std::chrono_literals;

class ConversationHistoryEndScrollerTest : public ::testing::Test {
protected:
    ConversationHistoryEndScrollerTest() { scroller.attach(&position); }

    // Exactly `count` frames, without the event loop's queued frames in between.
    void runFrames(int count)
    {
        for (int frame = 0; frame < count; ++frame)
            frames.runFrame();
    }

    ui::FrameScheduler frames;
    FakeHistoryScrollPosition position;
    bool paused = false;
    bool mounted = true;
    // Declared last because it refers to the members above, which must exist before it and outlive
    // it. The two flags are read through lambdas, so a test can change them halfway through a
    // reveal.
    ConversationHistoryEndScroller scroller{
        {.frames = frames, .isPaused = [this] { return paused; }, .isMounted = [this] { return mounted; }}};
};

TEST_F(ConversationHistoryEndScrollerTest, AnImmediateRevealJumpsToTheEndAfterTheFrameAndNotAgainAtAnUnchangedEnd)
{
    position.currentMaximum = 400;
    scroller.revealAfterLayout(true);
    EXPECT_TRUE(position.jumps.empty()) << "nothing moves before the layout";
    // Ten frames are more than a reveal's six passes. The first one jumps to 400, and the later
    // ones find the list already at its end.
    runFrames(10);
    EXPECT_EQ(position.jumps, std::vector<double>{400});
    EXPECT_TRUE(position.animations.empty());
}

TEST_F(ConversationHistoryEndScrollerTest, ARevealRunsAtMostSixPassesOneAfterEachFrame)
{
    // Each pass finds the list grown, so each pass scrolls.
    scroller.revealAfterLayout(true);
    // The end grows by 100 before each frame, so passes one to six jump to 100 up to 600. Frames
    // seven to ten raise it to 1000 without a jump.
    for (int frame = 1; frame <= 10; ++frame) {
        position.currentMaximum = 100.0 * frame;
        runFrames(1);
    }
    EXPECT_EQ(position.jumps, (std::vector<double>{100, 200, 300, 400, 500, 600}));
    EXPECT_FALSE(frames.hasPendingFrame()) << "no frame is asked for after the last pass";
}

TEST_F(ConversationHistoryEndScrollerTest, AListAttachedWithinTheSixPassesIsStillRevealedButNotLater)
{
    struct Case {
        int framesBeforeAttaching;
        bool reachesEnd;
    };
    // A pass that finds no attached list is used up but does not end the reveal. After five such
    // frames the sixth pass still reaches 300, and after six none is left.
    for (const Case& c : {Case{5, true}, Case{6, false}}) {
        FakeHistoryScrollPosition late;
        late.attached = false;
        late.currentMaximum = 300;
        scroller.attach(&late);
        scroller.revealAfterLayout(true);
        runFrames(c.framesBeforeAttaching);
        late.attached = true;
        runFrames(10);
        EXPECT_EQ(late.currentOffset == 300, c.reachesEnd) << c.framesBeforeAttaching;
        // The scroller was given a pointer to late, which dies at the end of this round, so it has
        // to be detached first.
        scroller.attach(nullptr);
    }
}

TEST_F(ConversationHistoryEndScrollerTest, AnAnimatedRevealEasesOverItsDurationAndWaitsForTheAnimationBeforeTheNextPass)
{
    // Animations now stay open until finishAnimation is called, which lets the test look at the
    // state in between.
    position.instant = false;
    position.currentMaximum = 250;
    scroller.revealAfterLayout();
    runFrames(3);
    ASSERT_EQ(position.animations.size(), 1u);
    EXPECT_EQ(position.animations[0].target, 250);
    EXPECT_EQ(position.animations[0].duration, 180ms);
    EXPECT_FALSE(frames.hasPendingFrame()) << "the next pass waits for the animation";
    // The list grows during the animation. The running one keeps its target of 250, and the next
    // pass aims at 320.
    position.currentMaximum = 320;
    position.finishAnimation();
    runFrames(1);
    ASSERT_EQ(position.animations.size(), 2u);
    EXPECT_EQ(position.animations[1].target, 320);
}

TEST_F(ConversationHistoryEndScrollerTest, NothingMovesWhilePausedUnmountedOrDisposed)
{
    position.currentMaximum = 500;
    // Disposing comes last because it cannot be undone, while the two flags are reset at the end
    // of each round.
    for (const auto& stop : std::vector<std::function<void()>>{[this] { paused = true; }, [this] { mounted = false; },
                                                               [this] { scroller.dispose(); }}) {
        stop();
        scroller.revealAfterLayout(true);
        scroller.onHistoryMetricsChanged();
        runFrames(10);
        EXPECT_TRUE(position.jumps.empty());
        paused = false;
        mounted = true;
    }
}

TEST_F(ConversationHistoryEndScrollerTest, ARevealDuringADictationEndsAtItsFirstPass)
{
    position.currentMaximum = 500;
    paused = true;
    scroller.revealAfterLayout(true);
    runFrames(1);
    // The pause ended the reveal instead of postponing it, so lifting it and running ten more
    // frames brings no jump.
    paused = false;
    runFrames(10);
    EXPECT_TRUE(position.jumps.empty());
}

TEST_F(ConversationHistoryEndScrollerTest, AContentSizeChangeRepinsTheEndOnlyWhileTheLearnerStoodAtIt)
{
    position.currentMaximum = 400;
    scroller.revealAfterLayout(true);
    runFrames(10);
    position.jumps.clear();

    // The offset is still 400, the end before this growth. Having stood there is what counts, so
    // the list follows to 520.
    position.currentMaximum = 520;
    scroller.onHistoryMetricsChanged();
    scroller.onHistoryMetricsChanged(); // one re-pin per frame
    runFrames(2);
    EXPECT_EQ(position.jumps, std::vector<double>{520});

    // 100 is away from the last end of 520, so growth to 600 must leave the reader's place alone.
    position.currentOffset = 100; // scrolled up
    position.currentMaximum = 600;
    scroller.onHistoryMetricsChanged();
    runFrames(2);
    EXPECT_EQ(position.jumps, std::vector<double>{520});
}

// Following the end starts with a reveal. Without one, a size change must not scroll the list.
TEST_F(ConversationHistoryEndScrollerTest, AContentSizeChangeBeforeAnyRevealLeavesTheListWhereItIs)
{
    position.currentMaximum = 300;
    scroller.onHistoryMetricsChanged();
    runFrames(2);
    EXPECT_TRUE(position.jumps.empty());
}

} // namespace
} // namespace kelmora::test
