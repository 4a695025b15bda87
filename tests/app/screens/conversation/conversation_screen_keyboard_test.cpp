/*
 * Drives the hosted screen with key events and checks where the focus lands after each. Tests open
 * a host with stored turns, put the focus in the message field and go on from there with Tab, so
 * the field is the fixed point that the expected orders are written around. Controls are named by
 * their accessibility identifiers. After a key the screen is usually settled before the focus is
 * read, because menus, edits and replies may move it in a later frame.
 */
#include "app/components/actions/keyboard_focus_ring.h"
#include "app/components/profile/profile_level_choices.h"
#include "app/components/wizard_frame/main_control_focus.h"
#include "app/screens/conversation/header/conversation_header.h"
#include "tests/app/screens/conversation/conversation_screen_host_fixture.h"
#include "tests/support/keyboard_walk.h"
#include "tests/support/qt_printers.h"
#include "tests/support/screenshot.h"
#include "tests/support/ui_lookup.h"

#include <QScrollBar>
#include <QTest>

namespace kelmora::test {
namespace {

using namespace std::chrono_literals;

QString focusedId()
{
    const QWidget* focused = QApplication::focusWidget();
    // A widget without an identifier is named by its object name, and no focus gives an empty
    // string, so failures can print the result as it is.
    return focused ? ui::accessibilityIdentifierOf(focused).value_or(focused->objectName()) : QString();
}

// The stops' identifiers, one a line.
std::string idsOf(const QList<TabStop>& stops)
{
    // Joined into one string so that a failed comparison shows the differing lines and not two
    // long lists.
    QStringList ids;
    for (const TabStop& stop : stops)
        ids.append(ui::accessibilityIdentifierOf(stop.widget).value_or(stop.widget->objectName()));
    return ids.join(QLatin1Char('\n')).toStdString();
}

std::string lines(const QStringList& ids)
{
    return ids.join(QLatin1Char('\n')).toStdString();
}

ConversationTurn correctedTurn(const QString& id)
{
    // A turn with a grammar correction. It adds the toggle, replay and train stops to the walk,
    // which a plain exchange turn does not have.
    ConversationTurn turn = exchangeTurn(id, QStringLiteral("I goed home."));
    turn.tutorReply.correctionKind = CorrectionKind::grammar;
    turn.tutorReply.correctionEnglishForm = QStringLiteral("I went home.");
    turn.tutorReply.correctionExplanation = QStringLiteral("Go is irregular.");
    return turn;
}

// The conversation screen with the keyboard alone: Tab, Shift+Tab, Space, Enter, Escape and the
// page keys, the focus ring shown as a key moves it.
class ConversationKeyboardTest : public HostedConversationScreenTest {
protected:
    // Tab from the field round the window once; the stops, the field last.
    QList<TabStop> walkFromField()
    {
        // Starting in the field is what makes it the last stop of the round.
        focusField();
        return tabAround();
    }

    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The key goes to whatever has the focus at that moment, so some widget must have it.
        // Settling afterwards lets the effects of the key finish before the caller looks.
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        settleHost();
    }

    // Tabs on until the control is focused; false when Tab came round without meeting it.
    bool tabTo(const QString& id)
    {
        // The focus is checked before each Tab, so a control that already has it is found without
        // a key. Eighty steps are several times round the 21 stops of the full screen listed
        // below, and the bound ends the search when the control is missing.
        for (int step = 0; step < 80; ++step) {
            if (focusedId() == id)
                return true;
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            settleHost();
        }
        return false;
    }
};

TEST_F(ConversationKeyboardTest, TabReadsTheScreenFromTheHeaderThroughTheHistoryToTheComposer)
{
    // One plain turn and one corrected, so the order shows both kinds: turn-1 has two stops and
    // turn-2 has five.
    openHost(stateWith({exchangeTurn(QStringLiteral("turn-1")), correctedTurn(QStringLiteral("turn-2"))}));
    settleHost();
    const QList<TabStop> stops = walkFromField();
    // Tab order is reading order; the history's scroll view is no stop of its own.
    EXPECT_EQ(idsOf(stops),
              lines({"variant-pill",
                     "voice-change-entry",
                     "learner-profile-summary",
                     "new-conversation-button",
                     "finish-conversation",
                     "chat-bubble-greeting-replay",
                     "greeting-translation-action",
                     "chat-names-notice-toggle",
                     "notice-replay-action",
                     "notice-translation-action",
                     "chat-bubble-reply-turn-1-replay",
                     "translation-turn-1-action",
                     "chat-bubble-reply-turn-2-replay",
                     "translation-turn-2-action",
                     "correction-turn-2-toggle",
                     "correction-turn-2-replay",
                     "correction-turn-2-train",
                     "conversation-mode-change",
                     "conversation-topic-change",
                     "composer-mic-button",
                     "chat-input-value"}));
    focusField();
    expectEveryTabStopUsable("conversation");
    // Shift+Tab walks the same stops backwards.
    QStringList backwards;
    // Works only when it begins in the field. Each stop is put in front of the earlier ones, which
    // turns the backward walk into forward order.
    for (qsizetype step = 0; step < stops.size(); ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
        backwards.prepend(focusedId());
    }
    // The walk ends in the field, so the field was put in front last. With stops A, B and the
    // field, the keys reach B, A and the field and the list reads field, A, B; moving its first
    // entry to the end gives A, B, field.
    backwards.append(backwards.takeFirst());
    EXPECT_EQ(lines(backwards), idsOf(stops));
}

TEST_F(ConversationKeyboardTest, TypingThenEnterSendsAndTheFieldHasTheFocusForTheNextMessage)
{
    openHost(stateWith(exchangeTurns(2)));
    settleHost();
    focusField();
    QTest::keyClicks(field(), QStringLiteral("Do you bake?"));
    settleHost();
    // While typing, Clear and Send follow the field.
    EXPECT_EQ(idsOf(tabAround().mid(0, 3)), lines({"composer-clear", "chat-send", "variant-pill"}));

    replies.answers = {{.reply = TutorReply{"I do, every morning."}}};
    // Walking with Tab moved the focus, and Return has to reach the field for the message to be
    // sent.
    focusField();
    press(Qt::Key_Return);
    // Two stored turns and the one just sent; the assertion also guards the last() below.
    ASSERT_EQ(storedTurns().size(), 3);
    EXPECT_EQ(storedTurns().last().userMessage, QStringLiteral("Do you bake?"));
    EXPECT_TRUE(field()->hasFocus()) << focusedId().toStdString();
}

TEST_F(ConversationKeyboardTest, EachHeaderMenuOpensWithAKeyTakesTabAndGivesTheFocusBackToItsPillWhenItCloses)
{
    openHost(stateWith(exchangeTurns(2)));
    settleHost();
    // One menu: its pill, the key that opens it, the first stop Tab meets inside, and the control
    // that dismisses it.
    struct Case {
        const char* pill;
        Qt::Key opens;
        const char* inside;
        const char* closes;
    };
    // Both Space and Return appear as opening keys. In the last two menus the first stop is also
    // the one that closes, so tabTo finds it at once and presses nothing.
    const Case cases[] = {
        {"learner-profile-summary", Qt::Key_Space, "learner-profile-edit-name", "profile-menu-cancel"},
        {"new-conversation-button", Qt::Key_Return, "new-conversation-cancel", "new-conversation-cancel"},
        {"finish-conversation", Qt::Key_Space, "finish-conversation-cancel", "finish-conversation-cancel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pill);
        // Each menu starts from the field again, so that a case does not depend on where the one
        // before it left the focus.
        focusField();
        ASSERT_TRUE(tabTo(QString::fromLatin1(c.pill)));
        press(c.opens);
        EXPECT_EQ(focusedId(), QString::fromLatin1(c.pill)) << "opening leaves the focus on the pill";
        press(Qt::Key_Tab);
        EXPECT_EQ(focusedId(), QString::fromLatin1(c.inside)) << "Tab goes from the pill into its popover";
        ASSERT_TRUE(tabTo(QString::fromLatin1(c.closes)));
        // Moving by key must show the ring, and on the focused control; a ring left on an earlier
        // one would fail here.
        const FocusOutline* ring = KeyboardFocusRing::instance()->shownOutline();
        EXPECT_TRUE(ring && ring->target() == QApplication::focusWidget());
        press(Qt::Key_Space);
        EXPECT_EQ(focusedId(), QString::fromLatin1(c.pill));
        // One check for all three menus, so a case also fails if closing its own menu leaves or
        // opens another.
        EXPECT_FALSE(screen().fields().profileOpen || screen().fields().clearOpen || screen().fields().finishOpen);
    }
    EXPECT_TRUE(exits.isEmpty());
}

TEST_F(ConversationKeyboardTest, PageKeysScrollTheHistoryFromTheComposerAndFromAControlInIt)
{
    openHost(stateWith(exchangeTurns(20)));
    settleHost();
    QScrollBar* bar = history()->scrollBar();
    ASSERT_EQ(bar->value(), bar->maximum());
    focusField();
    press(Qt::Key_PageUp);
    // Exactly one page up from the end: with a maximum of 3000 and a page step of 700 the bar must
    // stand at 2300.
    EXPECT_EQ(bar->value(), bar->maximum() - bar->pageStep());
    EXPECT_TRUE(field()->hasFocus());
    press(Qt::Key_PageDown);
    EXPECT_EQ(bar->value(), bar->maximum());

    // From the last reply's Translate, in the history.
    for (int step = 0; step < 4; ++step)
        press(Qt::Key_Tab, Qt::ShiftModifier);
    // The four steps back from the field are the microphone, the topic change, the mode change and
    // then the last reply's Translate.
    EXPECT_EQ(focusedId(), QStringLiteral("translation-turn-20-action"));
    ASSERT_TRUE(history()->isAncestorOf(QApplication::focusWidget())) << focusedId().toStdString();
    // Read again here, since moving the focus into the history may itself have scrolled it.
    const int before = bar->value();
    press(Qt::Key_PageUp);
    EXPECT_EQ(bar->value(), before - bar->pageStep());
}

// Opens the edit from the header's profile menu with the keyboard alone.
class ProfileEditKeyboardTest : public ConversationKeyboardTest {
protected:
    // Goes from the message field to the summary pill, opens its menu, and picks the action in it.
    // A failed assertion returns from this helper only, so the calling test still runs on to its
    // own checks.
    void startEdit(const QString& action)
    {
        openHost(stateWith(exchangeTurns(2)));
        settleHost();
        focusField();
        ASSERT_TRUE(tabTo(QStringLiteral("learner-profile-summary")));
        press(Qt::Key_Space);
        ASSERT_TRUE(tabTo(action));
        press(Qt::Key_Return);
        // Shows that an edit is open, though not which one; the tests tell by where the focus
        // lands.
        ASSERT_NE(screen().fields().profileEdit.edit, ProfileEdit::none);
    }
};

TEST_F(ProfileEditKeyboardTest, TheNameEditStartsInItsFieldAndCancelHandsTheFocusBackToTheMessageField)
{
    startEdit(QStringLiteral("learner-profile-edit-name"));
    EXPECT_EQ(focusedId(), QStringLiteral("chat-input-value"));
    // The draft starts with the stored name, not empty, so the learner changes it instead of
    // typing it again.
    EXPECT_EQ(screen().profileDraft()->text(), QStringLiteral("Ola"));
    // During the edit the header and the earlier turns drop out of the walk, leaving the field,
    // its buttons and the question. The message field serves as the name field, so it keeps its
    // identifier and is still the last stop.
    EXPECT_EQ(idsOf(tabAround()),
              lines({"composer-clear", "chat-send", "profile-edit-cancel", "profile-question-name-replay",
                     "profile-question-name-translation-action", "composer-mic-button", "chat-input-value"}));
    expectEveryTabStopUsable("name edit");
    ASSERT_TRUE(tabTo(QStringLiteral("profile-edit-cancel")));
    press(Qt::Key_Space);
    EXPECT_EQ(screen().fields().profileEdit.edit, ProfileEdit::none);
    EXPECT_TRUE(field()->hasFocus()) << focusedId().toStdString();
}

TEST_F(ProfileEditKeyboardTest, TheLevelEditStartsOnTheCurrentLevelAndAKeyChoosesAnother)
{
    startEdit(QStringLiteral("learner-profile-edit-level"));
    // Here the focus starts on a level button and not in a text field. The cast gives null for any
    // other widget, and the assertion stops the test before it is used.
    auto* current = qobject_cast<ProfileLevelButton*>(QApplication::focusWidget());
    ASSERT_NE(current, nullptr) << focusedId().toStdString();
    EXPECT_EQ(current->level(), EnglishLevel::intermediate);
    expectEveryTabStopUsable("level edit");
    saveScreenshot(stage.window(), QStringLiteral("keyboard_focus_level_edit"));

    // Tab goes on from the current level, so this relies on the check of the stops having come
    // back round to it.
    press(Qt::Key_Tab);
    auto* next = qobject_cast<ProfileLevelButton*>(QApplication::focusWidget());
    ASSERT_NE(next, nullptr) << focusedId().toStdString();
    EXPECT_EQ(next->level(), EnglishLevel::advanced);
    press(Qt::Key_Return);
    // Gives the save five seconds on the virtual clock. The base helper pumps its own scheduler
    // and not the stage's, so for a hosted screen it is the clock that matters; press has already
    // pumped the stage's frames.
    settleScreen();
    EXPECT_EQ(screen().fields().profileEdit.edit, ProfileEdit::none);
    // Read from the store and not from the screen, so it shows that the chosen level was saved.
    EXPECT_EQ(store->data()->userConfiguration()->userProfile->englishLevel, EnglishLevel::advanced);
    EXPECT_TRUE(field()->hasFocus()) << focusedId().toStdString();
}

TEST_F(ConversationKeyboardTest, TheModeMenuOpensWithAKeyAndEscapeClosesItBackOnThePill)
{
    openHost(stateWith(exchangeTurns(2)));
    settleHost();
    focusField();
    ASSERT_TRUE(tabTo(QStringLiteral("conversation-mode-change")));
    press(Qt::Key_Space);
    ASSERT_TRUE(screen().fields().modeMenuOpen);
    press(Qt::Key_Tab);
    EXPECT_EQ(focusedId(), QStringLiteral("conversation-mode-option-vent")) << "Tab goes into the menu";
    // Sent to the option that has the focus, so Escape is tried from inside the menu and not from
    // the pill.
    press(Qt::Key_Escape);
    EXPECT_FALSE(screen().fields().modeMenuOpen);
    EXPECT_EQ(focusedId(), QStringLiteral("conversation-mode-change"));
}

TEST_F(ConversationKeyboardTest, ArrivingTheKeyboardLandsInTheMessageField)
{
    openHost(stateWith(exchangeTurns(2)));
    settleHost();
    // The focus is not put in the field beforehand: the test asks which control the host names as
    // its main one.
    EXPECT_EQ(mainControlOf(host), field());
}

TEST_F(ConversationKeyboardTest, APracticeWalksFromItsTaskCardToTheComposer)
{
    // The request's source turn is "turn-1" by default, so the one stored turn has that id, along
    // with the correction to practise.
    openHost(stateWith({correctedTurn(QStringLiteral("turn-1"))}), trainingRequest());
    settleHost();
    // The practice has no clear pill and no focus row.
    EXPECT_EQ(idsOf(walkFromField()),
              lines({"variant-pill", "voice-change-entry", "learner-profile-summary", "finish-training",
                     "composer-mic-button", "chat-input-value"}));
    focusField();
    expectEveryTabStopUsable("practice");
}

TEST_F(ConversationKeyboardTest, AFailedReplyOffersItsActionsToTheKeyboard)
{
    openHost(stateWith(exchangeTurns(2)));
    settleHost();
    // The error takes the place of a reply, so the request made by the next send fails.
    replies.answers = {{.error = std::make_exception_ptr(modelFailure(QStringLiteral("worker_timeout")))}};
    focusField();
    QTest::keyClicks(field(), QStringLiteral("Where is the bakery?"));
    press(Qt::Key_Return);
    // The first call gives the failure five seconds on the clock; the second pumps the stage's
    // frames, so that the card is in place and the focus has moved.
    settleScreen();
    settleHost();
    ASSERT_EQ(screen().fields().sessionState.status, ConversationStatus::failed);
    // The sent message took the field away; the card's first action takes the focus.
    EXPECT_EQ(focusedId(), QStringLiteral("chat-reply-retry"));
    expectEveryTabStopUsable("failed reply");
    ASSERT_TRUE(tabTo(QStringLiteral("chat-reply-edit-message")));
    press(Qt::Key_Return);
    // The failed message goes back into the draft word for word, so nothing has to be typed again.
    EXPECT_EQ(screen().messageDraft()->text(), QStringLiteral("Where is the bakery?"));
    EXPECT_TRUE(field()->hasFocus()) << focusedId().toStdString();
}

TEST_F(ConversationKeyboardTest, TheDialectMenuOpensWithAKeyAndChoosingInItGivesTheFocusBackToItsPill)
{
    openHost(stateWith(exchangeTurns(2)));
    settleHost();
    focusField();
    ASSERT_TRUE(tabTo(QStringLiteral("variant-pill")));
    press(Qt::Key_Space);
    ASSERT_TRUE(screen().fields().dialectOpen);
    press(Qt::Key_Tab);
    EXPECT_EQ(focusedId(), QStringLiteral("variant-option-US"));
    expectEveryTabStopUsable("dialect menu");
    // Return acts on the option Tab has just reached. Choosing closes the menu, and the focus must
    // go back to the pill instead of being lost with the option.
    press(Qt::Key_Return);
    EXPECT_FALSE(screen().fields().dialectOpen);
    EXPECT_EQ(focusedId(), QStringLiteral("variant-pill"));
}

} // namespace
} // namespace kelmora::test
