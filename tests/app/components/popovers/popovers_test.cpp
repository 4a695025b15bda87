/*
 * Checks where an anchored popover is placed, when it opens and closes, and how a confirmation
 * card is laid out. Placement is first tested as arithmetic on rectangles, then on real widgets.
 * Opening, closing and content changes are only requested by the constructor or apply and take
 * effect on the next frame, so tests pump frames before reading entry() or content(). Position is
 * different: it follows scrolling, anchor moves and window resizes without a pumped frame.
 */
#include "app/components/actions/action_button.h"
#include "app/components/foundation/frame_scheduler.h"
#include "app/components/foundation/ui_environment.h"
#include "app/components/foundation/visual_element.h"
#include "app/components/popovers/anchored_popover.h"
#include "app/components/popovers/confirmation_popover.h"
#include "app/texts/localization_scope.h"
#include "tests/support/accessibility_readers.h"
#include "tests/support/component_stage.h"
#include "tests/support/frame_pump.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

using Alignment = AnchoredPopoverAlignment;
using Placement = AnchoredPopoverPlacement;

// Alignment picks the shared vertical line and placement the side. With the anchor at x 100 to 180
// and a popover 200 wide, start gives 100, center gives 140 - 100 = 40, and end gives 180 - 200 =
// -20. Below starts at 200 + 32 = 232, above at 200 - 120 = 80. Negative results are kept here;
// moving inside the window is a separate step.
TEST(PopoverPlacement, FollowerPointOnTargetPointPlusOffset)
{
    const QRectF anchor(100, 200, 80, 32);
    const QSizeF popover(200, 120);
    struct Case {
        Alignment alignment;
        Placement placement;
        QPointF origin;
    };
    const Case cases[] = {
        {Alignment::start, Placement::below, {100, 232}}, {Alignment::start, Placement::above, {100, 80}},
        {Alignment::center, Placement::below, {40, 232}}, {Alignment::center, Placement::above, {40, 80}},
        {Alignment::end, Placement::below, {-20, 232}},   {Alignment::end, Placement::above, {-20, 80}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(popoverOrigin(anchor, popover, c.alignment, c.placement, {0, 6}), c.origin + QPointF(0, 6))
            << int(c.alignment) << int(c.placement);
}

// The allowed origin runs from the margin of 8 to the window size less the margin and the popover:
// 853 - 8 - 560 = 285 across and 533 - 8 - 300 = 225 down. An origin already in that range is
// returned unchanged, and each axis is handled alone.
TEST(PopoverPlacement, KeptInsideTheWindowMovingAsLittleAsNeeded)
{
    const QRectF window(0, 0, 853, 533);
    const QSizeF popover(560, 300);
    struct Case {
        QPointF origin;
        QPointF inside;
    };
    const Case cases[] = {
        {{100, 60}, {100, 60}}, // fits: the alignment stands
        {{312, 60}, {285, 60}}, // past the right edge by 19: moved in to the margin
        {{-40, 60}, {8, 60}}, // past the left edge
        {{100, 400}, {100, 225}}, // past the bottom
        {{100, -20}, {100, 8}}, // past the top
    };
    for (const Case& c : cases)
        EXPECT_EQ(popoverOriginInside(c.origin, popover, window, popoverWindowMargin), c.inside) << c.origin.x();
    // Wider than the window: its left edge at the margin.
    EXPECT_EQ(popoverOriginInside({50, 60}, {900, 100}, window, popoverWindowMargin), QPointF(8, 60));
}

// Content that counts how often it was built.
struct CountingBuilder {
    // Points to the test's counter, since the builder is copied into props and its copies must
    // share one count. The counter has to outlive any popover that can still build.
    int* builds;
    QString text;
    QWidget* operator()(QWidget* parent) const
    {
        ++*builds;
        auto* label = new QWidget(parent);
        // The object name carries the text, so a test can tell which props the content was built
        // from.
        label->setObjectName(text);
        label->setFixedSize(200, 100);
        return label;
    }
};

class Popovers : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The anchor is in place before the window is shown, and popovers are made later by the
        // tests. Its bottom edge is at 132, which the expected positions below start from.
        anchor = new QWidget(stage.window());
        anchor->setGeometry(300, 100, 80, 32);
        stage.show();
    }

    AnchoredPopoverProps props(bool open, const QString& text = QStringLiteral("content"))
    {
        return {.open = open, .builder = CountingBuilder{&builds, text}, .offset = {0, 6}};
    }

    ComponentStage stage;
    QWidget* anchor = nullptr;
    int builds = 0;
};

// The entry is null until a frame has run. It is then a child of the stage's window and not a
// Qt::Popup window. Its top is 100 + 32 + 6 = 138, and its left edge is the anchor's.
TEST_F(Popovers, OpensAfterTheFrameBelowTheAnchor)
{
    auto* popover = new AnchoredPopover(anchor, props(true));
    EXPECT_EQ(popover->entry(), nullptr);
    pumpFrames(stage.frames());
    ASSERT_NE(popover->entry(), nullptr);
    EXPECT_EQ(popover->entry()->parentWidget(), stage.window());
    EXPECT_EQ(popover->entry()->geometry(), QRect(300, 138, 200, 100));
    EXPECT_FALSE(popover->entry()->windowFlags() & Qt::Popup);
    EXPECT_TRUE(popover->entry()->isVisible());
}

// Only the state at the frame counts. The sync stays scheduled after the last close, but when it
// runs the popover is closed, so the builder is never called.
TEST_F(Popovers, OpenAndCloseWithinAFrameInsertsNothing)
{
    auto* popover = new AnchoredPopover(anchor, props(false));
    popover->apply(props(true));
    popover->apply(props(false));
    popover->apply(props(true));
    popover->apply(props(false));
    EXPECT_TRUE(popover->isSyncScheduled());
    pumpFrames(stage.frames(), 2);
    EXPECT_EQ(popover->entry(), nullptr);
    EXPECT_EQ(builds, 0);
}

// Two refreshes before one frame cost one build: "second" is never built, and the count is 2 for
// "content" and "third". Keeping the entry pointer equal shows that only the content is replaced.
TEST_F(Popovers, ARefreshWhileOpenRebuildsTheContentInTheSameEntry)
{
    auto* popover = new AnchoredPopover(anchor, props(true));
    pumpFrames(stage.frames());
    QWidget* entry = popover->entry();
    popover->apply(props(true, QStringLiteral("second")));
    popover->apply(props(true, QStringLiteral("third")));
    EXPECT_EQ(popover->content()->objectName(), QStringLiteral("content"));
    pumpFrames(stage.frames());
    EXPECT_EQ(popover->entry(), entry);
    EXPECT_EQ(popover->content()->objectName(), QStringLiteral("third"));
    EXPECT_EQ(builds, 2);
}

// Closing also waits for the frame, so the entry outlives the request for a while. It must leave
// the accessibility tree at once, or a reader could still reach content that is about to go.
TEST_F(Popovers, WhileClosingTheContentIsOutOfAccessibility)
{
    auto* popover = new AnchoredPopover(anchor, props(true));
    pumpFrames(stage.frames());
    popover->apply(props(false));
    ASSERT_NE(popover->entry(), nullptr);
    EXPECT_TRUE(ui::isHiddenFromAccessibility(popover->entry()));
    pumpFrames(stage.frames());
    EXPECT_EQ(popover->entry(), nullptr);
}

// The offset is added as given and not mirrored for above, so a gap of 6 needs -6. The popover's
// corner lands at x 300 + 80 = 380 and y 300 - 6 = 294. QRect's bottomRight is the last pixel
// inside, hence the added point.
TEST_F(Popovers, PlacedAboveAtTheEnd)
{
    anchor->move(300, 300);
    AnchoredPopoverProps above = props(true);
    above.alignment = Alignment::end;
    above.placement = Placement::above;
    above.offset = {0, -6};
    auto* popover = new AnchoredPopover(anchor, above);
    pumpFrames(stage.frames());
    EXPECT_EQ(popover->entry()->geometry().bottomRight() + QPoint(1, 1), QPoint(380, 294));
}

// Start alignment would put the left edge at 1400, so the popover is pushed back to end 8 before
// the window's edge. After the resize and move it would span 1200 to 1400, and is again held at
// 1300 - 8 = 1292.
TEST_F(Popovers, AnEndOfTheWindowMovesItInsideAndAResizeFollows)
{
    anchor->setGeometry(1400, 100, 30, 32);
    auto* popover = new AnchoredPopover(anchor, props(true));
    pumpFrames(stage.frames());
    EXPECT_EQ(popover->entry()->geometry(), QRect(1440 - 8 - 200, 138, 200, 100));
    stage.window()->resize(1300, 1004);
    anchor->move(1200, 100);
    EXPECT_EQ(popover->entry()->geometry().right() + 1, 1300 - 8);
}

// Scrolling by 20 moves the anchor from y 40 to 20, still in view, and the popover goes with it.
// At 400 the anchor is far above the viewport, so the popover hides but its entry is kept, and
// scrolling back shows it again.
TEST_F(Popovers, FollowsTheAnchorAndHidesWhenItIsScrolledAway)
{
    auto* scroll = new QScrollArea(stage.window());
    scroll->setGeometry(600, 100, 300, 200);
    auto* page = new QWidget;
    page->setFixedSize(280, 1000);
    auto* inner = new QWidget(page);
    inner->setGeometry(20, 40, 80, 32);
    scroll->setWidget(page);
    scroll->show();
    auto* popover = new AnchoredPopover(inner, props(true));
    pumpFrames(stage.frames());
    const QPoint before = popover->entry()->pos();
    scroll->verticalScrollBar()->setValue(20);
    EXPECT_EQ(popover->entry()->pos(), before - QPoint(0, 20));
    EXPECT_TRUE(popover->entry()->isVisible());
    scroll->verticalScrollBar()->setValue(400);
    EXPECT_FALSE(popover->entry()->isVisible());
    scroll->verticalScrollBar()->setValue(0);
    EXPECT_TRUE(popover->entry()->isVisible());
}

// A bare widget has no UiEnvironment above it, so there is no frame to wait for: an open request
// schedules nothing and leaves entry() null.
TEST_F(Popovers, WithoutAnOverlayNothingShowsAndNothingThrows)
{
    QWidget lone;
    auto* environmentless = new AnchoredPopover(&lone, props(true));
    EXPECT_FALSE(environmentless->isSyncScheduled());
    EXPECT_EQ(environmentless->entry(), nullptr);
}

// The request is still pending when the popover is deleted. The pumped frame must not run it, as
// it would then work on a destroyed object.
TEST_F(Popovers, DisposedBeforeItsFrameLeavesNothing)
{
    auto* popover = new AnchoredPopover(anchor, props(true));
    delete popover;
    pumpFrames(stage.frames());
    EXPECT_EQ(builds, 0);
    EXPECT_TRUE(stage.window()->findChildren<QWidget*>(QStringLiteral("anchored-popover-entry")).isEmpty());
}

// The program's window holds the application's root (texts, environment) inside its own frame;
// content that reads its texts must stand under that root, not on the bare window.
TEST(PopoverUnderAnApplicationRoot, StandsUnderTheRootAndReadsItsTexts)
{
    QWidget window;
    window.resize(1440, 1004);
    auto* root = new QWidget(&window);
    root->setGeometry(0, 0, 1440, 1004);
    new LocalizationScope(Locale(QStringLiteral("pl")), root);
    // The environment hangs on root, and this is what makes root the entry's parent below. Its own
    // frames are pumped because this test has no stage.
    auto* environment = new ui::UiEnvironment(root);
    auto* anchor = new QWidget(root);
    anchor->setGeometry(1000, 100, 120, 32);
    window.show();
    auto* popover = new AnchoredPopover(
        anchor,
        {.open = true,
         .builder =
             [](QWidget* parent) {
                 return new ConfirmationPopover(
                     {.title = QStringLiteral("End the conversation?"), .confirmLabel = QStringLiteral("End")}, parent);
             },
         .alignment = Alignment::end});
    pumpFrames(environment->frames());
    ASSERT_NE(popover->entry(), nullptr);
    EXPECT_EQ(popover->entry()->parentWidget(), root);
    auto* card = qobject_cast<ConfirmationPopover*>(popover->content());
    ASSERT_NE(card, nullptr);
    // The card was given no cancel label, so the Polish word can only come from the scope on root.
    EXPECT_EQ(card->cancelButton()->props().label, QStringLiteral("Anuluj"));
    EXPECT_TRUE(popover->entry()->isVisible());
    // End alignment puts the right edge at the anchor's: 1000 + 120 = 1120.
    EXPECT_EQ(popover->entry()->geometry().right() + 1, 1120);
}

TEST_F(Popovers, ConfirmationCardAndItsButtons)
{
    int cancels = 0;
    int confirms = 0;
    auto* card = new ConfirmationPopover({.title = QStringLiteral("Clear the conversation?"),
                                          .body = QStringLiteral("Everything said so far goes."),
                                          .confirmLabel = QStringLiteral("Clear"),
                                          .cancel = [&] { ++cancels; },
                                          .confirm = [&] { ++confirms; },
                                          .cancelKey = QStringLiteral("clear-cancel"),
                                          .confirmKey = QStringLiteral("clear-confirm")},
                                         stage.window());
    card->adjustSize();
    card->show();
    EXPECT_EQ(card->width(), 326);
    EXPECT_EQ(card->cancelButton()->props().label, QStringLiteral("Cancel"));
    EXPECT_EQ(card->cancelButton()->props().variant, ActionButtonVariant::text);
    EXPECT_TRUE(card->confirmButton()->props().ring);
    // cancelKey is set, yet the button's accessible identifier stays empty; the confirm button is
    // found by its key.
    EXPECT_TRUE(readAccessible(card->cancelButton()).identifier.isEmpty());
    EXPECT_EQ(ui::find(stage.window(), QStringLiteral("clear-confirm")), card->confirmButton());
    EXPECT_GE(card->confirmButton()->height(), 34);
    // Both buttons at the right, 8 apart.
    ActionButton* confirm = card->confirmButton();
    EXPECT_EQ(confirm->mapTo(card, QPoint(confirm->width(), 0)).x(), 326 - 19);
    // Since QRect::right() is the last pixel inside, one more is subtracted to get the true gap.
    EXPECT_EQ(confirm->geometry().left() - card->cancelButton()->geometry().right() - 1, 8);
    card->cancelButton()->click();
    card->confirmButton()->click();
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(confirms, 1);
}

} // namespace
} // namespace kelmora::test
