/*
 * Drives a ConversationFocusRow inside a stage window with real clicks and key events, then checks
 * its texts, its menu, its Escape handling and the folding of its topic. The fixture keeps the
 * row's data and puts its own callbacks into it. A click on the pill therefore runs toggleMenu,
 * which flips menuOpen in that data and hands it back to the row, while mode picks and topic
 * changes are merely recorded. show has to come first because it creates the row. show and apply
 * pump two frames themselves, but a test that toggles the menu by input pumps its own before it
 * looks the menu up.
 */
#include "app/components/foundation/text_view.h"
#include "app/components/foundation/visual_element.h"
#include "app/components/popovers/anchored_popover.h"
#include "app/screens/conversation/focus_row/conversation_focus_row.h"
#include "app/screens/conversation/focus_row/conversation_mode_menu.h"
#include "app/screens/conversation/focus_row/conversation_mode_pill.h"
#include "tests/support/accessibility_readers.h"
#include "tests/support/component_stage.h"
#include "tests/support/frame_pump.h"
#include "tests/support/screenshot.h"
#include "tests/support/ui_lookup.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

// An id outside the list throws, so a misspelled id ends the test instead of running it with
// another mode.
const ConversationModeChoice& choiceOf(const char* id)
{
    for (const ConversationModeChoice& choice : ConversationModeChoice::values())
        if (choice.id == QLatin1String(id))
            return choice;
    throw std::logic_error("no such mode");
}

// A row driven as the screen drives it: the toggle flips the flag and feeds it back.
class FocusRow : public ::testing::Test {
protected:
    ConversationFocusRow* show(ConversationFocusRowData data)
    {
        data_ = std::move(data);
        // The assignment above also replaces the callbacks with those of the new data, so binding
        // has to follow it and come before the row is given data_.
        bind();
        row = new ConversationFocusRow(data_, stage.window());
        // The menu opens upwards from the pill, so the row is placed low enough to leave room
        // above it.
        row->setGeometry(100, 600, 1000, 80);
        stage.show();
        pumpFrames(stage.frames(), 2);
        return row;
    }

    void apply(ConversationFocusRowData data)
    {
        data_ = std::move(data);
        bind();
        row->apply(data_);
        pumpFrames(stage.frames(), 2);
    }

    // The lambdas read row when they are called, not when they are made, which is why show can
    // bind before the row exists.
    void bind()
    {
        // One call takes toggles from 0 to 1 and menuOpen from false to true. No frame is pumped
        // here, so the caller must do that before reading the window.
        data_.toggleMenu = [this] {
            ++toggles;
            data_.menuOpen = !data_.menuOpen;
            row->apply(data_);
        };
        data_.pickMode = [this](const ConversationModeChoice& choice) { picked.append(choice.id); };
        data_.changeTopic = [this] { ++topicChanges; };
    }

    QWidget* menu() { return ui::find(stage.window(), QStringLiteral("conversation-mode-menu")); }

    static bool sendEscape(QWidget* target)
    {
        // sendEvent delivers before it returns, so the event can live on the stack and its
        // accepted flag can be read straight away.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(target, &escape);
        return escape.isAccepted();
    }

    ComponentStage stage;
    // The stage's window is its parent and owns it, so the fixture does not delete it.
    ConversationFocusRow* row = nullptr;
    ConversationFocusRowData data_;
    int toggles = 0;
    int topicChanges = 0;
    QStringList picked;
};

TEST_F(FocusRow, WithoutFocusDataReadsNotKnownYetAndListsAllModesUnchecked)
{
    show({.actionsAvailable = true});
    EXPECT_EQ(row->modePill()->lead()->plainText(), QStringLiteral("mode"));
    EXPECT_EQ(row->modePill()->value()->plainText(), QStringLiteral("not known yet"));
    EXPECT_EQ(row->topic()->plainText(),
              QStringLiteral("The tutor will recognize the mode and topic from your first message."));
    EXPECT_EQ(readAccessible(row->modePill()).name, QStringLiteral("Change conversation mode. Current: not known yet"));
    QTest::mouseClick(row->modePill(), Qt::LeftButton);
    pumpFrames(stage.frames(), 2);
    ASSERT_NE(menu(), nullptr);
    // Checked ids are collected rather than asserted one by one, so the loop visits all modes
    // before the verdict.
    QStringList checked;
    for (const ConversationModeChoice& choice : ConversationModeChoice::values()) {
        QWidget* option = findElement(stage.window(), QStringLiteral("conversation-mode-option-") + choice.id);
        ASSERT_NE(option, nullptr);
        if (readAccessible(option).state.checked)
            checked.append(choice.id);
    }
    EXPECT_TRUE(checked.isEmpty());
    EXPECT_EQ(menu()->width(), ConversationModeMenu::menuWidth);
    // Above the pill, aligned to its start, 6 px away.
    const QRect pill(row->modePill()->mapTo(stage.window(), QPoint()), row->modePill()->size());
    const QRect shown(menu()->mapTo(stage.window(), QPoint()), menu()->size());
    EXPECT_EQ(shown.left(), pill.left());
    // QRect::bottom() is the last row inside the rectangle, so 1 is added to reach the edge. With
    // a pill top of 620 the menu's bottom() must be 613, as 613 + 1 + 6 = 620.
    EXPECT_EQ(shown.bottom() + 1 + 6, pill.top());
}

TEST_F(FocusRow, KnownModeShowsItsPillNameAndTheMenuChecksIt)
{
    show({.summary = {.mode = choiceOf("decide"), .topic = QStringLiteral("Moving to Leeds")},
          .actionsAvailable = true,
          .menuOpen = true});
    EXPECT_EQ(row->modePill()->lead()->plainText(), QStringLiteral("I want to"));
    EXPECT_EQ(row->modePill()->value()->plainText(), QStringLiteral("make a decision"));
    const AccessibleReading pill = readAccessible(row->modePill());
    EXPECT_EQ(pill.name, QStringLiteral("Change conversation mode. Current: Make a decision"));
    EXPECT_TRUE(pill.state.expanded);
    QWidget* decide = findElement(stage.window(), QStringLiteral("conversation-mode-option-decide"));
    ASSERT_NE(decide, nullptr);
    EXPECT_TRUE(readAccessible(decide).state.checked);
    QTest::mouseClick(findElement<QAbstractButton>(stage.window(), QStringLiteral("conversation-mode-option-vent")),
                      Qt::LeftButton);
    // The fixture records the pick without feeding a new mode back, so "decide" remains the row's
    // mode after this click.
    EXPECT_EQ(picked, QStringList{QStringLiteral("vent")});
    QTest::mouseClick(row->changeTopicLink(), Qt::LeftButton);
    EXPECT_EQ(topicChanges, 1);
}

// The data asks for an open menu while actions are unavailable, and unavailability must win.
TEST_F(FocusRow, UnavailableActionsHideTheMenuAndDimTheControls)
{
    show({.summary = {.mode = choiceOf("chat"), .topic = std::nullopt}, .actionsAvailable = false, .menuOpen = true});
    EXPECT_EQ(menu(), nullptr);
    // The Escape handler follows the menu that is really shown, not the menuOpen flag, which is
    // still true here.
    EXPECT_FALSE(row->escapeHandlerInstalled());
    EXPECT_FALSE(row->modePill()->isEnabled());
    EXPECT_NE(row->modePill()->graphicsEffect(), nullptr);
    EXPECT_FALSE(readAccessible(row->modePill()).state.expanded);
    QTest::mouseClick(row->modePill(), Qt::LeftButton);
    QTest::mouseClick(row->changeTopicLink(), Qt::LeftButton);
    EXPECT_EQ(toggles, 0);
    EXPECT_EQ(topicChanges, 0);
    EXPECT_TRUE(readAccessible(row->changeTopicLink()).state.disabled);
}

TEST_F(FocusRow, EscapeClosesAShownMenuAndOtherwisePassesOn)
{
    show({.actionsAvailable = true, .menuOpen = true});
    ASSERT_TRUE(row->escapeHandlerInstalled());
    ASSERT_NE(menu(), nullptr);
    // A sibling outside the row receives the key, which proves that Escape is caught wherever in
    // the window it is sent.
    QWidget* elsewhere = new QWidget(stage.window());
    elsewhere->show();
    EXPECT_TRUE(sendEscape(elsewhere));
    EXPECT_EQ(toggles, 1);
    pumpFrames(stage.frames(), 2);
    EXPECT_EQ(menu(), nullptr);
    EXPECT_FALSE(row->escapeHandlerInstalled());
    sendEscape(elsewhere);
    // A second toggle would reopen the menu and make this 2. Staying at 1 shows that Escape is
    // left alone once the menu is closed.
    EXPECT_EQ(toggles, 1);
}

TEST_F(FocusRow, OnlyATopicOverTwoHundredSixtyUnitsUnfoldsAndANewTopicFoldsIt)
{
    struct Case {
        qsizetype length;
        bool expandable;
    };
    // These are the two sides of the limit: 260 units still count as short, 261 is the first
    // length that can unfold.
    const Case cases[] = {{260, false}, {261, true}};
    show({.actionsAvailable = true});
    for (const Case& c : cases) {
        apply({.summary = {.mode = std::nullopt, .topic = QString(c.length, QLatin1Char('t'))},
               .actionsAvailable = true});
        EXPECT_EQ(row->topicExpander()->isEnabled(), c.expandable) << c.length;
        // The element id must be found on the expander just while it can unfold, so for 260 units
        // this comparison has to be false.
        EXPECT_EQ(ui::find(stage.window(), QStringLiteral("conversation-topic-expand")) == row->topicExpander(),
                  c.expandable);
    }
    const QString longTopic = QString(300, QLatin1Char('x'));
    apply({.summary = {.mode = std::nullopt, .topic = longTopic}, .actionsAvailable = true});
    EXPECT_EQ(row->topic()->options().maxLines, ConversationFocusRow::collapsedTopicLines);
    QTest::mouseClick(row->topicExpander(), Qt::LeftButton);
    EXPECT_TRUE(row->topicExpanded());
    // Unfolding replaces the collapsed line count with 0.
    EXPECT_EQ(row->topic()->options().maxLines, 0);
    EXPECT_EQ(readAccessible(row->topicExpander()).name,
              QStringLiteral("Topic: ") + longTopic + QStringLiteral(". Collapse topic"));
    // The same topic in a new turn keeps it open; another topic folds it.
    apply({.summary = {.mode = choiceOf("learn"), .topic = longTopic}, .actionsAvailable = true});
    EXPECT_TRUE(row->topicExpanded());
    // The new topic has 301 units and could still unfold, so the fold comes from the changed text
    // and not from a topic that became too short.
    apply({.summary = {.mode = std::nullopt, .topic = longTopic + QStringLiteral("!")}, .actionsAvailable = true});
    EXPECT_FALSE(row->topicExpanded());
    EXPECT_EQ(row->topic()->options().maxLines, ConversationFocusRow::collapsedTopicLines);
}

TEST_F(FocusRow, AShortTopicThatWrapsIsCutAfterFourLines)
{
    // At 48 characters this is far below the 260 limit, so the expander stays off, yet the narrow
    // row set below still needs the line limit and the ellipsis.
    const QString topic = QStringLiteral("one two three four five six seven eight nine ten");
    show({.summary = {.mode = std::nullopt, .topic = topic}, .actionsAvailable = true});
    row->setGeometry(100, 600, 420, 200);
    pumpFrames(stage.frames());
    EXPECT_FALSE(row->topicExpander()->isEnabled());
    EXPECT_EQ(row->topic()->options().maxLines, ConversationFocusRow::collapsedTopicLines);
    EXPECT_EQ(row->topic()->options().overflow, ui::TextOverflow::ellipsis);
}

TEST_F(FocusRow, ATopicIsShownAsPlainText)
{
    // If this were read as rich text, the tags would vanish and &amp; would turn into a bare
    // ampersand, so equality proves that nothing is interpreted.
    const QString topic = QStringLiteral("<b>Rent</b> &amp; <a href=\"x\">bills</a>");
    show({.summary = {.mode = std::nullopt, .topic = topic}, .actionsAvailable = true});
    EXPECT_EQ(row->topic()->shownText(), topic);
}

TEST_F(FocusRow, Screenshot)
{
    show({.summary = {.mode = choiceOf("sort"),
                      .topic = QStringLiteral("Whether to take the job in Manchester or stay close to family")},
          .actionsAvailable = true,
          .menuOpen = true});
    // A non-empty result is all that is checked. The picture itself is not compared with anything.
    EXPECT_FALSE(saveScreenshot(stage.window(), QStringLiteral("conversation-focus-row")).isEmpty());
}

} // namespace
} // namespace kelmora::test
