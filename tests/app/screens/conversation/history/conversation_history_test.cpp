/*
 * Checks which rows the conversation history puts in its column, how wide they are and what their
 * buttons do. Each test builds turns with the fixture's helpers, hands them over as props with
 * show, which also settles the layout, and then finds widgets by their element ids. Clicks are
 * traced through actions that write into counters or lists local to the test. Several tests show a
 * series of props on the same history, so an expectation also covers the change from the state
 * shown before it.
 */
#include "app/components/actions/action_button.h"
#include "app/components/bubbles/learner_bubble.h"
#include "app/components/bubbles/tutor_bubble.h"
#include "app/components/foundation/decorated_box.h"
#include "app/components/foundation/lazy_column.h"
#include "app/components/foundation/text_view.h"
#include "app/components/foundation/visual_element.h"
#include "app/components/pills/replay_button.h"
#include "app/screens/conversation/history/correction_note.h"
#include "app/screens/conversation/history/history_rows.h"
#include "app/screens/conversation/history/supplemental_tutor_card.h"
#include "app/screens/conversation/history/tutor_turn.h"
#include "tests/app/screens/conversation/history/history_fixture.h"
#include "tests/support/frame_pump.h"
#include "tests/support/ui_lookup.h"

#include <QAbstractButton>
#include <QGraphicsOpacityEffect>
#include <QTest>

namespace kelmora::test {
namespace {

// The rows of the history as "<gap above>:<the row's identifying element>".
QStringList rowsOf(const ConversationHistory* history)
{
    // Ids that name a row outright. They are tried in this order and the first one found anywhere
    // in the row wins, so the later searches are skipped for such a row.
    const QStringList fixed{QStringLiteral("chat-bubble-greeting"),   QStringLiteral("chat-names-notice"),
                            QStringLiteral("training-opening-tutor"), QStringLiteral("chat-typing-indicator"),
                            QStringLiteral("chat-reply-error"),       QStringLiteral("profile-question-name"),
                            QStringLiteral("profile-question-level"), QStringLiteral("profile-level-options")};
    QStringList rows;
    for (const ui::LazyColumn::Item& item : history->column()->items()) {
        QString name;
        // findChildren leaves out the row's own widget, which may carry the identifying tag
        // itself, so it is put in front.
        QList<QWidget*> widgets = item.widget->findChildren<QWidget*>();
        widgets.prepend(item.widget);
        for (const QString& id : fixed) {
            if (ui::find(item.widget, id))
                name = id;
            if (!name.isEmpty())
                break;
        }
        for (const QWidget* widget : widgets) {
            if (!name.isEmpty())
                break;
            // These ids contain the turn's own id, so they are matched by their fixed parts: turn
            // "turn-1" gives "tutor-turn-turn-1-reply" and marker "variant-2" gives
            // "variant-switch-note-variant-2".
            for (const ui::ElementTag* tag : ui::elementTagsOf(widget)) {
                const QString& id = tag->spec().id;
                if (id.startsWith(QStringLiteral("variant-switch-note-"))
                    || (id.startsWith(QStringLiteral("tutor-turn-")) && id.endsWith(QStringLiteral("-reply"))))
                    name = id;
            }
        }
        // The learner's bubble comes last because the row of an answered turn holds one too; tried
        // earlier, it would hide the id of the tutor's reply. What is left for it here is a
        // message still on its way or failed.
        if (name.isEmpty() && ui::find(item.widget, QStringLiteral("chat-bubble-user")))
            name = QStringLiteral("chat-bubble-user");
        // A row that matched nothing is kept with an empty name, as in "16:", so an unexpected row
        // makes the comparison fail instead of vanishing.
        rows.append(QString::number(item.gapAbove) + u':' + name);
    }
    return rows;
}

TurnList turnsOf(std::initializer_list<ConversationTurn> turns)
{
    return TurnList(turns);
}

// The gap belongs to the kind of row, not to its place: greeting 0, notice 12, turn 16, switch
// note 0. A turn or an error that stands first in training therefore still has its 16.
TEST_F(HistoryTest, ShowsItsRowsInOrderForEachState)
{
    struct Case {
        const char* name;
        ConversationHistoryProps props;
        QStringList rows;
    };
    const ConversationTurn first = exchange(QStringLiteral("turn-1"), QStringLiteral("Hello"), QStringLiteral("Hi!"));
    const ConversationTurn marker
        = ConversationTurn::dialectChangeMarker(QStringLiteral("variant-2"), QStringLiteral("English US → English UK"));
    const ConversationTurn third = exchange(QStringLiteral("turn-3"), QStringLiteral("Again"), QStringLiteral("Sure."));
    // Points that are easy to miss: sending shows the learner's bubble without the typing
    // indicator, and waiting adds the indicator. In training, a waiting text equal to the opening
    // message gives no second bubble. A failure without text shows the error alone. Two turns with
    // the same id keep a row each. A profile edit replaces the whole list, turns and waiting state
    // included.
    const Case cases[] = {
        {"no turns",
         {.greeting = QStringLiteral("Hello, I'm Ava.")},
         {"0:chat-bubble-greeting", "12:chat-names-notice"}},
        {"turns, marker, waiting",
         {.greeting = QStringLiteral("Hello"),
          .turns = turnsOf({first, marker, third}),
          .sessionState = {.status = HistoryTurnStatus::waiting, .text = QStringLiteral("Next")}},
         {"0:chat-bubble-greeting", "12:chat-names-notice", "16:tutor-turn-turn-1-reply",
          "0:variant-switch-note-variant-2", "16:tutor-turn-turn-3-reply", "16:chat-bubble-user",
          "16:chat-typing-indicator"}},
        {"sending",
         {.greeting = QStringLiteral("Hello"),
          .sessionState = {.status = HistoryTurnStatus::sending, .text = QStringLiteral("Next")}},
         {"0:chat-bubble-greeting", "12:chat-names-notice", "16:chat-bubble-user"}},
        {"training waits on its opening",
         {.mainConversation = false,
          .openingMessage = QStringLiteral("I goed home."),
          .sessionState = {.status = HistoryTurnStatus::waiting, .text = QStringLiteral("I goed home.")}},
         {"0:training-opening-tutor", "16:chat-typing-indicator"}},
        {"failed without text",
         {.mainConversation = false, .sessionState = {.status = HistoryTurnStatus::failed}},
         {"16:chat-reply-error"}},
        {"failed with text",
         {.mainConversation = false,
          .sessionState = {.status = HistoryTurnStatus::failed, .text = QStringLiteral("Hi")}},
         {"16:chat-bubble-user", "16:chat-reply-error"}},
        {"repeated ids",
         {.mainConversation = false, .turns = turnsOf({first, first})},
         {"16:tutor-turn-turn-1-reply", "16:tutor-turn-turn-1-reply"}},
        {"level edit",
         {.greeting = QStringLiteral("Hello"),
          .turns = turnsOf({first}),
          .sessionState = {.status = HistoryTurnStatus::waiting},
          .profileEdit = ProfileEdit::level},
         {"0:profile-question-level", "0:profile-level-options"}},
        {"name edit", {.profileEdit = ProfileEdit::name}, {"0:profile-question-name"}},
    };
    for (const Case& c : cases) {
        // All cases go through one history, so leftovers would show: "sending" must drop the two
        // turns, the marker and the typing indicator of the case before it.
        show(c.props);
        EXPECT_EQ(rowsOf(history), c.rows) << c.name;
        EXPECT_EQ(ui::find(history, QStringLiteral("conversation-messages")) != nullptr,
                  c.props.profileEdit == ProfileEdit::none)
            << c.name;
    }
}

// With the fixture's 1000 inside the padding, 80 % is 800. Cards start 24 in and end on the same
// right edge, which leaves them 800 - 24 = 776.
TEST_F(HistoryTest, TutorContentIsFourFifthsWideAndItsCardsStand24In)
{
    ConversationTurn turn = withDifferences(
        withCorrection(exchange(QStringLiteral("turn-1"), QString(300, u'm'), QStringLiteral("A reply.")),
                       QStringLiteral("I \"went\" home."), QStringLiteral("Past tense.")),
        2);
    show({.greeting = QStringLiteral("Hello"),
          .turns = turnsOf({withTranslation(turn, QStringLiteral("en"), QStringLiteral("Tłumaczenie."))})});

    const QRect reply = rectOf(QStringLiteral("tutor-turn-turn-1-reply"));
    EXPECT_EQ(reply.x(), 0);
    EXPECT_EQ(reply.width(), 800);
    const QRect greeting = rectOf(QStringLiteral("chat-bubble-greeting"));
    EXPECT_EQ(greeting.width(), 800);
    for (const char* id :
         {"translation-turn-1-card", "correction-turn-1-card", "dialect-note", "dialect-note-1", "chat-names-notice"}) {
        const QRect card = rectOf(QString::fromLatin1(id));
        EXPECT_EQ(card.x(), 24) << id;
        EXPECT_EQ(card.width(), 776) << id;
    }
    // The learner's long word wraps inside 80 % at the right.
    auto* learner = findElement<ui::DecoratedBox>(history, QStringLiteral("chat-bubble-user"));
    const QRect message = rectOf(learner);
    EXPECT_EQ(message.width(), 800);
    // QRect::right() is the last column inside the rectangle, x + width - 1. The bubble runs from
    // 200 to 999, and 999 is listWidth - 1.
    EXPECT_EQ(message.right(), listWidth - 1);
}

// Guards the arithmetic that takes fixed insets off a narrow width: 20 less the card's 24 would be
// -4, and the card must end at 0 instead.
TEST_F(HistoryTest, TinyWidthGivesNoNegativeSize)
{
    // The list's sides are 16 in a phone's width: 20 inside them.
    host->setGeometry(0, 0, 32 + 20, 600);
    // No layout ties the history to its host, so it has to be given the new size itself.
    history->setGeometry(host->rect());
    // No notice above: at this width its text would stand one letter a line, far below the view.
    show({.mainConversation = false,
          .turns = turnsOf({withCorrection(exchange(QStringLiteral("turn-1"), QString(), QString()), std::nullopt,
                                           QStringLiteral("Why."))})});
    // Only widths are compared here. rectOf subtracts the wide window's padding of 48, so its x
    // does not fit this narrow one.
    const QRect reply = rectOf(QStringLiteral("tutor-turn-turn-1-reply"));
    // So narrow, the turn's share of the width is all of it.
    EXPECT_EQ(reply.width(), 20);
    EXPECT_EQ(rectOf(QStringLiteral("correction-turn-1-card")).width(), 0);
    // Looks at every widget under the history, since a negative size may sit deep inside a row.
    // The chain lists class names and widths up through the parents, to show which ancestor passed
    // a bad width down.
    for (const QWidget* widget : history->findChildren<QWidget*>()) {
        std::string chain;
        for (const QWidget* w = widget; w; w = w->parentWidget())
            chain += std::string(w->metaObject()->className()) + "(" + std::to_string(w->width()) + ") ";
        EXPECT_GE(widget->width(), 0) << chain;
        EXPECT_GE(widget->height(), 0);
    }
}

// Turns are matched to the rows already there, and rowsMade counts the rows built, so a needless
// rebuild shows as a higher count even where the picture looks the same.
TEST_F(HistoryTest, ANewTurnBuildsOnlyItsOwnRowAndAReplacedTurnKeepsItsWidgetsAndFolding)
{
    TurnList turns{withCorrection(exchange(QStringLiteral("turn-1"), QStringLiteral("One"), QStringLiteral("A.")),
                                  QStringLiteral("One."), QStringLiteral("Why.")),
                   exchange(QStringLiteral("turn-2"), QStringLiteral("Two"), QStringLiteral("B."))};
    show({.greeting = QStringLiteral("Hello"), .turns = turns});
    // Items 0 and 1 are the greeting and the names notice, so item 2 is the row of turn-1.
    QWidget* firstRow = history->column()->items()[2].widget;
    QWidget* toggle = findElement(firstRow, QStringLiteral("correction-turn-1-toggle"));
    // This click folds the correction card. The folding is in none of the props, so it would be
    // lost if the row were built again.
    QTest::mouseClick(toggle, Qt::LeftButton);
    pumpFrames(stage.frames());
    const qsizetype made = history->rowsMade();

    turns.append(exchange(QStringLiteral("turn-3"), QStringLiteral("Three"), QStringLiteral("C.")));
    show({.greeting = QStringLiteral("Hello"), .turns = turns});
    // One more than before: the row of turn-3. The greeting, the notice and the first two turns
    // are reused.
    EXPECT_EQ(history->rowsMade(), made + 1);
    EXPECT_EQ(history->column()->items()[2].widget, firstRow);

    ConversationTurn translated = withTranslation(turns[0], QStringLiteral("en"), QStringLiteral("Przetłumaczone."));
    turns.replace(0, translated);
    show({.greeting = QStringLiteral("Hello"), .turns = turns});
    EXPECT_EQ(history->rowsMade(), made + 1);
    EXPECT_EQ(history->column()->items()[2].widget, firstRow);
    EXPECT_EQ(findElement(firstRow, QStringLiteral("correction-turn-1-toggle")), toggle);
    auto* card = qobject_cast<SupplementalTutorCard*>(findElement(firstRow, QStringLiteral("correction-turn-1-card")));
    ASSERT_TRUE(card);
    // Still folded from the click above, although the row has since taken a translation.
    EXPECT_FALSE(card->isOpen());
    EXPECT_TRUE(find(QStringLiteral("translation-turn-1-card")));
    EXPECT_FALSE(find(QStringLiteral("translation-turn-1-action")));
}

// Retry depends on two things: canRetry decides whether the button exists, and the daily block
// only disables it. Editing the message stays possible in all three cases.
TEST_F(HistoryTest, FailedRowOffersRetryOnlyWhenItHelpsAndNeverWhileBlocked)
{
    struct Case {
        bool canRetry;
        bool blocked;
        bool retryShown;
        bool retryEnabled;
    };
    const Case cases[] = {{true, false, true, true}, {true, true, true, false}, {false, false, false, false}};
    int retries = 0;
    int edits = 0;
    history->setActions({.onRetry = [&] { ++retries; }, .onEditMessage = [&] { ++edits; }});
    for (const Case& c : cases) {
        blockDailyUsage(c.blocked);
        show({.mainConversation = false,
              .sessionState = {.status = HistoryTurnStatus::failed,
                               .text = QStringLiteral("Hi"),
                               .failureClass = TutorReplyFailureClass::timeout,
                               .canRetry = c.canRetry}});
        auto* retry = qobject_cast<ActionButton*>(ui::find(history, QStringLiteral("chat-reply-retry")));
        EXPECT_EQ(retry != nullptr, c.retryShown);
        if (retry) {
            EXPECT_EQ(retry->props().enabled(), c.retryEnabled);
            QTest::mouseClick(retry, Qt::LeftButton);
        }
        auto* edit = findElement<ActionButton>(history, QStringLiteral("chat-reply-edit-message"));
        ASSERT_TRUE(edit);
        EXPECT_TRUE(edit->props().enabled());
        QTest::mouseClick(edit, Qt::LeftButton);
        EXPECT_LE(rectOf(QStringLiteral("chat-reply-error")).width(), 413);
        EXPECT_EQ(findElement<ui::TextView>(history, QStringLiteral("chat-reply-error-text"))->plainText(),
                  QStringLiteral("Can't connect to the tutor. Try again."));
    }
    // Of the three cases, one click met an enabled retry, one a disabled retry, and one case had
    // no button. Edit was clicked in each, hence 3.
    EXPECT_EQ(retries, 1);
    EXPECT_EQ(edits, 3);
}

// The greeting's translate button goes once a translation is stored, but stays while a request is
// pending or has failed. Pending shows neither a loading card nor a translation card.
TEST_F(HistoryTest, StaticTranslationShowsCardOrErrorAndNeverALoadingCard)
{
    struct Case {
        const char* name;
        std::optional<QString> stored;
        bool pending;
        bool failed;
        bool translateShown;
        const char* below;
    };
    // The first case sets both a stored text and a failure, to check that the stored text wins.
    const Case cases[] = {
        {"stored", QStringLiteral("Hola"), false, true, false, "greeting-translation-card"},
        {"failed", std::nullopt, false, true, true, "greeting-translation-error"},
        {"pending", std::nullopt, true, false, true, nullptr},
    };
    QStringList asked;
    history->setActions(
        {.onTranslateStaticText = [&](const QString& key, const QString& text) { asked.append(key + u'=' + text); }});
    for (const Case& c : cases) {
        ConversationHistoryProps props{.greeting = QStringLiteral("Hello")};
        if (c.stored)
            props.staticTranslations.insert(StaticTranslationKey::greeting, *c.stored);
        if (c.pending)
            props.pendingStaticTranslations.insert(StaticTranslationKey::greeting);
        if (c.failed)
            props.failedStaticTranslations.insert(StaticTranslationKey::greeting);
        show(props);
        EXPECT_EQ(ui::find(history, QStringLiteral("greeting-translation-action")) != nullptr, c.translateShown)
            << c.name;
        EXPECT_FALSE(ui::find(history, QStringLiteral("greeting-translation-loading"))) << c.name;
        if (c.below) {
            EXPECT_TRUE(ui::find(history, QString::fromLatin1(c.below))) << c.name;
        } else {
            EXPECT_FALSE(ui::find(history, QStringLiteral("greeting-translation-card"))) << c.name;
        }
        // The stored case has no button to press. The pending case has one, but pressing it must
        // not ask again.
        if (auto* translate
            = qobject_cast<ReplayButton*>(ui::find(history, QStringLiteral("greeting-translation-action"))))
            QTest::mouseClick(translate, Qt::LeftButton);
    }
    // One entry from three cases: only the press after a failure asks, and its key and text are
    // joined as "key=text".
    EXPECT_EQ(asked, QStringList{QStringLiteral("greeting-translation=Hello")});
}

TEST_F(HistoryTest, NamesNoticeLosesItsButtonsOnceTranslated)
{
    QList<QStringList> replayed;
    history->setActions({.onReplayTexts = [&](const QStringList& texts) { replayed.append(texts); }});
    show({.greeting = QStringLiteral("Hello")});
    QTest::mouseClick(findElement(history, QStringLiteral("notice-replay-action")), Qt::LeftButton);
    ASSERT_EQ(replayed.size(), 1);
    EXPECT_EQ(replayed[0].size(), 2);
    EXPECT_TRUE(find(QStringLiteral("notice-translation-action"))->isVisible());

    show({.greeting = QStringLiteral("Hello"),
          .staticTranslations = {{StaticTranslationKey::notice, QStringLiteral("Uwaga.")}}});
    // Once translated, the buttons stay in the widget tree but are hidden, so they are found and
    // asked for their visibility.
    EXPECT_FALSE(find(QStringLiteral("notice-replay-action"))->isVisible());
    EXPECT_FALSE(find(QStringLiteral("notice-translation-action"))->isVisible());
    EXPECT_TRUE(find(QStringLiteral("notice-translation-card")));
    EXPECT_EQ(rectOf(QStringLiteral("notice-translation-card")).x(), 24);
    EXPECT_EQ(rectOf(QStringLiteral("notice-translation-card")).width(), 776);

    // These props hold no translation any more, so the notice goes from translated to failed and
    // its translate button is shown again.
    show({.greeting = QStringLiteral("Hello"), .failedStaticTranslations = {StaticTranslationKey::notice}});
    EXPECT_TRUE(find(QStringLiteral("notice-translation-error")));
    EXPECT_TRUE(find(QStringLiteral("notice-translation-retry")));
    EXPECT_TRUE(find(QStringLiteral("notice-translation-action"))->isVisible());
}

// The block reaches the translate buttons and the translation's retry but leaves replay alone, for
// greeting, notice and turn alike.
TEST_F(HistoryTest, DailyLimitDisablesTranslationButNeverListening)
{
    blockDailyUsage(true);
    show({.greeting = QStringLiteral("Hello"),
          .turns = turnsOf({exchange(QStringLiteral("turn-1"), QStringLiteral("Hi"), QStringLiteral("Hello!"))}),
          .failedTranslations = {QStringLiteral("turn-1")}});
    for (const char* id : {"greeting-translation-action", "notice-translation-action", "translation-turn-1-action"})
        EXPECT_FALSE(findElement(history, QString::fromLatin1(id))->isEnabled()) << id;
    EXPECT_FALSE(findElement<ActionButton>(history, QStringLiteral("translation-turn-1-retry"))->props().enabled());
    for (const char* id : {"chat-bubble-greeting-replay", "notice-replay-action", "chat-bubble-reply-turn-1-replay"})
        EXPECT_TRUE(findElement(history, QString::fromLatin1(id))->isEnabled()) << id;

    // Nothing is applied again here: the button has to follow the environment by itself.
    blockDailyUsage(false);
    EXPECT_TRUE(findElement(history, QStringLiteral("translation-turn-1-action"))->isEnabled());
}

TEST_F(HistoryTest, TurnActionsReachTheControllerWithTheirTurn)
{
    QStringList calls;
    history->setActions({
        .onReplayReply = [&](const TutorReply& reply) { calls.append(QStringLiteral("reply:") + reply.reply); },
        .onReplayText = [&](const QString& text) { calls.append(QStringLiteral("text:") + text); },
        .onReplayCorrection =
            [&](const QString& form, CorrectionKind kind) {
                calls.append(
                    QStringLiteral("correction:") + form + QStringLiteral("/")
                    + (kind == CorrectionKind::natural ? QStringLiteral("natural") : QStringLiteral("grammar")));
            },
        .onTranslateReply = [&](const ConversationTurn& turn) { calls.append(QStringLiteral("translate:") + turn.id); },
        .onStartTraining = [&](const QString& id) { calls.append(QStringLiteral("train:") + id); },
    });
    ConversationTurn turn = withDifferences(
        withCorrection(exchange(QStringLiteral("turn-4"), QStringLiteral("I goed"), QStringLiteral("Nice.")),
                       QStringLiteral("I went"), QStringLiteral("Past tense.")),
        1);
    // The dialect note's replay reads out this explanation, so it is given a text of its own to be
    // recognised by.
    turn.tutorReply.dialectDifferences[0].englishExplanation = QStringLiteral("Say flat in Britain.");
    show({.greeting = QStringLiteral("Hello"), .turns = turnsOf({turn})});
    for (const char* id : {"chat-bubble-reply-turn-4-replay", "translation-turn-4-action", "correction-turn-4-replay",
                           "correction-turn-4-train", "dialect-note-replay"}) {
        // A control standing in an element of its own is pressed at the control.
        QWidget* element = findElement(history, QString::fromLatin1(id));
        auto* control = qobject_cast<QAbstractButton*>(element);
        QTest::mouseClick(control ? control : element->findChild<QAbstractButton*>(), Qt::LeftButton);
    }
    // The extra parentheses keep the commas of the braced list from splitting the macro's
    // arguments. The entries follow the order of the ids clicked above.
    EXPECT_EQ(calls,
              (QStringList{QStringLiteral("reply:Nice."), QStringLiteral("translate:turn-4"),
                           QStringLiteral("correction:I went/grammar"), QStringLiteral("train:turn-4"),
                           QStringLiteral("text:Say flat in Britain.")}));
}

} // namespace
} // namespace kelmora::test
