/*
 * Drives the advertisement screen inside a stage window and checks its layout, its focus and the
 * ways to close it. The fixture hands the screen a close callback that counts its calls and can
 * throw on demand, so a test learns from the counter whether a key or click got through. Tests
 * begin with show(), which builds the screen, shows it and pumps frames; only then are geometry,
 * focus and lookups by id examined.
 */
#include "app/components/actions/action_button.h"
#include "app/components/foundation/text_view.h"
#include "app/components/foundation/visual_element.h"
#include "app/screens/advertisement/conversation_advertisement_header.h"
#include "app/screens/advertisement/conversation_advertisement_screen.h"
#include "base/detached_task.h"
#include "base/errors.h"
#include "tests/support/component_stage.h"
#include "tests/support/frame_pump.h"
#include "tests/support/keyboard_walk.h"
#include "tests/support/screenshot.h"
#include "tests/support/ui_lookup.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

class AdvertisementScreen : public ::testing::Test {
protected:
    ConversationAdvertisementScreen* show(bool closeReady)
    {
        auto* screen = new ConversationAdvertisementScreen(
            {.close =
                 [this] {
                     // Counts before it may throw, so a rejected attempt is part of the total as
                     // well.
                     ++closes;
                     if (rejectClose)
                         throw StateError("Application data must load successfully before navigation.");
                 },
             .closeReady = closeReady},
            stage.window());
        stage.showFilledWith(screen);
        pumpFrames(stage.frames());
        return screen;
    }

    // What a key held down sends: a press, then repeats.
    static void pressEscape(QWidget* target, Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool repeat = false)
    {
        // sendEvent delivers at once and takes no ownership, so the event can live on the stack.
        // It goes straight to the target, focused or not, and can carry the repeat flag of a held
        // key.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, modifiers, QString(), repeat);
        QApplication::sendEvent(target, &press);
    }

    ComponentStage stage;
    int closes = 0;
    // Read when the callback runs, so a test can switch rejection on and off without building the
    // screen again.
    bool rejectClose = false;
};

TEST_F(AdvertisementScreen, CarriesItsElementsAndAnEmptySlotFillingTheRest)
{
    ConversationAdvertisementScreen* screen = show(true);
    QWidget* active = findElement(stage.window(), QStringLiteral("conversation-ad-active"));
    QWidget* slot = findElement(stage.window(), QStringLiteral("conversation-ad-slot"));
    auto* label = findElement<ui::TextView>(stage.window(), QStringLiteral("conversation-ad-label"));
    auto* close = findElement<ActionButton>(stage.window(), QStringLiteral("conversation-ad-close"));
    ASSERT_TRUE(active && slot && label && close);
    EXPECT_EQ(ui::elementTagsOf(active).first()->spec().role, QStringLiteral("ad_frame"));
    EXPECT_EQ(ui::elementTagsOf(slot).first()->spec().role, QStringLiteral("advertisement_slot"));
    // Children that are not widgets are allowed; a widget at any depth below the slot fails the
    // check.
    EXPECT_TRUE(slot->children().isEmpty() || slot->findChildren<QWidget*>().isEmpty());
    EXPECT_EQ(label->plainText(), QStringLiteral("AD"));
    EXPECT_EQ(close->label()->plainText(), QStringLiteral("Close ad"));
    EXPECT_EQ(screen->header()->height(), ConversationAdvertisementHeader::barHeight);
    // Wide: the frame spans the whole surface, and the slot takes all but the header.
    EXPECT_EQ(active->width(), stage.window()->width());
    EXPECT_EQ(slot->height(), active->height() - ConversationAdvertisementHeader::barHeight);
    EXPECT_GE(close->height(), 44);
    // QRect::right() is the last pixel inside the rectangle, hence the extra 1: a header 1000 wide
    // with an inset of 20 would give 1000 - 1 - 20 = 979.
    EXPECT_EQ(close->geometry().right(), screen->header()->width() - 1 - ConversationAdvertisementHeader::sideInset);
    EXPECT_EQ(label->x(), ConversationAdvertisementHeader::sideInset);
}

TEST_F(AdvertisementScreen, NotReadyShowsOnlyTheLabelAndIgnoresEscape)
{
    ConversationAdvertisementScreen* screen = show(false);
    EXPECT_EQ(ui::find(stage.window(), QStringLiteral("conversation-ad-close")), nullptr);
    EXPECT_NE(ui::find(stage.window(), QStringLiteral("conversation-ad-label")), nullptr);
    // Without Close the screen itself holds the focus, for Escape.
    EXPECT_TRUE(screen->hasFocus());
    pressEscape(screen);
    EXPECT_EQ(closes, 0);
    // Readiness arrives on the living screen, and Close must then appear without a rebuild.
    screen->apply({.close = [this] { ++closes; }, .closeReady = true});
    EXPECT_NE(ui::find(stage.window(), QStringLiteral("conversation-ad-close")), nullptr);
}

TEST_F(AdvertisementScreen, EscapeClosesOnceWithoutAClickAndOnlyWithoutModifiers)
{
    show(true);
    // Close takes the focus, so Escape works without a click.
    QWidget* focused = QApplication::focusWidget();
    EXPECT_EQ(focused, ui::find(stage.window(), QStringLiteral("conversation-ad-close")));
    ASSERT_NE(focused, nullptr);
    // The modified presses come first, while no close has been accepted yet. After one, an
    // unchanged count would prove nothing about modifiers.
    pressEscape(focused, Qt::ShiftModifier);
    pressEscape(focused, Qt::ControlModifier);
    EXPECT_EQ(closes, 0);
    // Even an auto-repeat closes when it is the first plain Escape to arrive. After it a repeat, a
    // fresh press and a click all leave the count at 1.
    pressEscape(focused, Qt::NoModifier, true);
    EXPECT_EQ(closes, 1);
    pressEscape(focused, Qt::NoModifier, true);
    pressEscape(focused);
    QTest::mouseClick(findElement<ActionButton>(stage.window(), QStringLiteral("conversation-ad-close")),
                      Qt::LeftButton);
    EXPECT_EQ(closes, 1);
}

TEST_F(AdvertisementScreen, CloseIsTheOneTabStopAndAKeyPressesIt)
{
    show(true);
    expectEveryTabStopUsable("advertisement");
    EXPECT_EQ(tabAround().size(), 1) << "the screen that holds the focus is no stop of its own";
    // The key goes to whatever holds the focus, which is Close right after show(), so this covers
    // the button's own key handling and not the Escape path.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(closes, 1);
}

TEST_F(AdvertisementScreen, ARejectedCloseIsReportedAndCanBeTriedAgain)
{
    ConversationAdvertisementScreen* screen = show(true);
    QStringList reported;
    // The sink refers to a local list, so it has to be replaced before the test returns. An ASSERT
    // added in between could return early and leave it with a dangling reference.
    setDetachedErrorSink([&](std::exception_ptr, const QString& context) { reported.append(context); });
    rejectClose = true;
    pressEscape(screen);
    QTest::mouseClick(findElement<ActionButton>(stage.window(), QStringLiteral("conversation-ad-close")),
                      Qt::LeftButton);
    rejectClose = false;
    pressEscape(screen);
    pressEscape(screen);
    setDetachedErrorSink({});
    // Escape and the click are both rejected, giving two reports and two counts. The third request
    // is accepted and counted, and the fourth is dropped because a close has gone through, so
    // closes ends at 3.
    EXPECT_EQ(reported.size(), 2);
    EXPECT_EQ(closes, 3);
    // An accepted close does not hide the screen by itself: the callback here only counts, and the
    // screen stays up.
    EXPECT_TRUE(screen->isVisible());
}

TEST_F(AdvertisementScreen, Screenshot)
{
    ConversationAdvertisementScreen* screen = show(true);
    EXPECT_FALSE(saveScreenshot(screen, QStringLiteral("conversation-advertisement")).isEmpty());
}

} // namespace
} // namespace kelmora::test
