/*
 * Checks the order of work in a FrameScheduler frame: refreshes first, then settled layouts, then
 * the callbacks in the order they were asked for. Tests either let the event loop or pumpFrames()
 * bring the frame, or call runFrame() to get exactly one. Further tests cover dead targets,
 * throwing callbacks, the awaitable next frame and the lookup of a scheduler from a widget.
 */
#include "app/components/foundation/frame_scheduler.h"
#include "app/components/foundation/ui_environment.h"
#include "tests/support/frame_pump.h"
#include "tests/support/pending_events.h"
#include "tests/support/qt_printers.h"
#include "tests/support/task_probe.h"

#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

using ui::FrameScheduler;

class FrameSchedulerTest : public ::testing::Test {
protected:
    // The sink set in a test captures that test's local list by reference, so it must not outlive
    // the test.
    void TearDown() override { setDetachedErrorSink({}); }
    FrameScheduler frames;
    QStringList log;
};

TEST_F(FrameSchedulerTest, RefreshesOnceThenRunsCallbacksInOrder)
{
    QObject target;
    // Asked for before any refresh, yet it has to run after it.
    frames.afterFrame(&target, [&] { log.append(QStringLiteral("first callback")); });
    frames.markNeedsRefresh(&target, [&] { log.append(QStringLiteral("stale refresh")); });
    // A second request for the same target replaces the first, so only this one reaches the log.
    frames.markNeedsRefresh(&target, [&] { log.append(QStringLiteral("refresh")); });
    frames.afterFrame(&target, [&] { log.append(QStringLiteral("second callback")); });
    EXPECT_TRUE(log.isEmpty());
    runPendingEvents();
    EXPECT_EQ(
        log,
        (QStringList{QStringLiteral("refresh"), QStringLiteral("first callback"), QStringLiteral("second callback")}));
}

TEST_F(FrameSchedulerTest, WorkAskedForDuringAFrameWaitsForTheNext)
{
    QObject context;
    frames.afterFrame(&context, [&] {
        log.append(QStringLiteral("frame 1"));
        frames.afterFrame(&context, [&] { log.append(QStringLiteral("frame 2")); });
    });
    // Runs one frame directly; pumping here could also run the nested callback and hide that it
    // had to wait.
    frames.runFrame();
    EXPECT_EQ(log, QStringList{QStringLiteral("frame 1")});
    EXPECT_TRUE(frames.hasPendingFrame());
    pumpFrames(frames);
    EXPECT_EQ(log, (QStringList{QStringLiteral("frame 1"), QStringLiteral("frame 2")}));
}

TEST_F(FrameSchedulerTest, SkipsCallbacksAndRefreshesOfDeadObjects)
{
    auto* gone = new QObject;
    QObject kept;
    frames.afterFrame(gone, [&] { log.append(QStringLiteral("gone")); });
    frames.markNeedsRefresh(gone, [&] { log.append(QStringLiteral("gone refresh")); });
    frames.afterFrame(&kept, [&] { log.append(QStringLiteral("kept")); });
    // Both requests are still queued when their object dies, so the frame has to notice this and
    // skip them.
    delete gone;
    pumpFrames(frames);
    EXPECT_EQ(log, QStringList{QStringLiteral("kept")});
}

TEST_F(FrameSchedulerTest, AFailingCallbackIsReportedOnceAndTheFrameGoesOn)
{
    QStringList reports;
    setDetachedErrorSink([&](std::exception_ptr, const QString& context) { reports.append(context); });
    QObject context;
    frames.afterFrame(&context, [] { throw std::runtime_error("broken"); });
    frames.afterFrame(&context, [&] { log.append(QStringLiteral("after")); });
    pumpFrames(frames);
    // The throwing callback gives one report under this context name, and the callback queued
    // after it still runs.
    EXPECT_EQ(reports, QStringList{QStringLiteral("frame.after_frame")});
    EXPECT_EQ(log, QStringList{QStringLiteral("after")});
}

TEST_F(FrameSchedulerTest, LayoutsAreSettledBeforeCallbacksRun)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    window.resize(300, 200);
    window.show();
    runPendingEvents();
    auto* child = new QWidget;
    // The window is already laid out, so the new child gets its place only when the layout is
    // activated again. No events run before runFrame(), so the frame itself has to do that;
    // without margins the child then fills all 300 x 200.
    layout->addWidget(child);
    child->show();
    QSize seen;
    frames.afterFrame(&window, [&] { seen = child->size(); });
    frames.runFrame();
    EXPECT_EQ(seen, QSize(300, 200));
}

TEST_F(FrameSchedulerTest, NextFrameCompletesAfterTheFrame)
{
    TaskProbe<void> probe(frames.nextFrame());
    EXPECT_FALSE(probe.isDone());
    pumpFrames(frames);
    EXPECT_TRUE(probe.succeeded());
}

TEST(FrameSchedulerOf, IsTheOutermostEnvironmentsScheduler)
{
    QWidget root;
    auto* screen = new QWidget(&root);
    auto* outer = new ui::UiEnvironment(&root);
    // A nested environment on the very widget that is asked about: the lookup must pass over it
    // and return the one on root.
    new ui::UiEnvironment(screen);
    EXPECT_EQ(FrameScheduler::of(screen), &outer->frames());
    QWidget orphan;
    // Without an environment above the widget there is no scheduler, and callers get null.
    EXPECT_EQ(FrameScheduler::of(&orphan), nullptr);
}

} // namespace
} // namespace kelmora::test
