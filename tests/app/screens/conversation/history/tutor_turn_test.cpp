/*
 * Checks how one tutor turn is drawn in the conversation history: its correction, dialect notes,
 * translation area and reply bubble, and the foldable notice card. The widget tests build a turn
 * with the fixture's helpers, pass it to show, and find the parts by ids that contain the turn's
 * id. Where several states matter, a table of cases runs through the same fixture, so each pass
 * must also clear what the one before it drew. Plain tests between them cover the functions that
 * pick error texts, variant labels and card colours, with no widget involved.
 */
#include "app/components/foldable/fold_toggle_row.h"
#include "app/components/foundation/text_view.h"
#include "app/components/foundation/visual_element.h"
#include "app/components/pills/replay_button.h"
#include "app/screens/conversation/history/dialect_note.h"
#include "app/screens/conversation/history/supplemental_tutor_card.h"
#include "app/screens/conversation/history/tutor_reply_error_card.h"
#include "app/screens/conversation/history/variant_history_marker.h"
#include "app/texts/app_localizations.h"
#include "app/texts/localization_scope.h"
#include "tests/app/screens/conversation/history/history_fixture.h"
#include "tests/support/accessibility_readers.h"
#include "tests/support/frame_pump.h"
#include "tests/support/ui_lookup.h"

#include <QTest>

namespace kelmora::test {
namespace {

using TutorTurnTest = HistoryTest;

TEST_F(TutorTurnTest, CorrectionShowsWithAFormOrAnExplanationListenOnlyWithAForm)
{
    struct Case {
        const char* name;
        std::optional<QString> form;
        std::optional<QString> explanation;
        bool main;
        bool card;
        bool listen;
        bool practise;
    };
    // The card needs a form or an explanation, listening needs a form, and practising needs a card
    // in the main conversation. So the third case has a card and a listen button but no practise
    // button, since main is false there. The last case follows one with a card and therefore also
    // proves that the old card goes away.
    const Case cases[] = {
        {"both", QStringLiteral("I went."), QStringLiteral("Past."), true, true, true, true},
        {"explanation only", std::nullopt, QStringLiteral("Past."), true, true, false, true},
        {"form only, training", QStringLiteral("I went."), std::nullopt, false, true, true, false},
        {"neither", std::nullopt, std::nullopt, true, false, false, false},
    };
    for (const Case& c : cases) {
        show({.greeting = QStringLiteral("Hi"),
              .mainConversation = c.main,
              .turns = TurnList{
                  withCorrection(exchange(QStringLiteral("turn-2"), QStringLiteral("I goed."), QStringLiteral("Nice!")),
                                 c.form, c.explanation)}});
        // The card must be absent when it is not expected, while the two buttons below may be
        // either absent or merely hidden.
        EXPECT_EQ(find(QStringLiteral("correction-turn-2-card")) != nullptr, c.card) << c.name;
        const QWidget* listen = find(QStringLiteral("correction-turn-2-replay"));
        EXPECT_EQ(listen && listen->isVisible(), c.listen) << c.name;
        const QWidget* practise = find(QStringLiteral("correction-turn-2-train"));
        EXPECT_EQ(practise && practise->isVisible(), c.practise) << c.name;
    }
}

TEST_F(TutorTurnTest, ListenToTheCorrectionStandsInItsOwnElementAndTheButtonKeepsTheIdentifier)
{
    show({.greeting = QStringLiteral("Hi"),
          .turns = TurnList{
              withCorrection(exchange(QStringLiteral("turn-2"), QStringLiteral("I goed."), QStringLiteral("Nice!")),
                             QStringLiteral("I went."), QStringLiteral("Past."))}});
    const QString id = QStringLiteral("correction-turn-2-replay");
    QWidget* element = find(id);
    ASSERT_TRUE(element);
    // value(0) gives a null pointer for an empty list, so an element without tags fails the
    // assertion below instead of reading out of range.
    const ui::ElementTag* tag = ui::elementTagsOf(element).value(0);
    ASSERT_TRUE(tag);
    EXPECT_EQ(tag->spec().id, id);
    EXPECT_EQ(tag->spec().role, QStringLiteral("button"));
    // The wrapper and the button both relate to the same id, but just the button may expose it for
    // accessibility; otherwise a search by identifier would match two nested widgets.
    EXPECT_EQ(ui::accessibilityIdentifierOf(element), std::nullopt) << "the element does not expose its id";
    ASSERT_TRUE(ui::keyTagOf(element));
    EXPECT_EQ(ui::keyTagOf(element)->key(), QStringLiteral("correction-replay-element"));

    auto* button = element->findChild<ReplayButton*>();
    ASSERT_TRUE(button);
    EXPECT_EQ(ui::keyTagOf(button)->key(), id);
    EXPECT_EQ(ui::accessibilityIdentifierOf(button), id);
    // geometry() is measured in the parent's coordinates and rect() starts at 0,0, so equality
    // means that the button begins at the element's corner and fills it without a margin.
    EXPECT_EQ(button->geometry(), element->rect()) << "the element is exactly the button's box";
}

TEST_F(TutorTurnTest, CorrectedFormIsShownWithItsQuotedPassageBold)
{
    show({.greeting = QStringLiteral("Hi"),
          .turns = TurnList{
              withCorrection(exchange(QStringLiteral("turn-2"), QStringLiteral("I goed."), QStringLiteral("Nice!")),
                             QStringLiteral("Say \"I went\" instead."), std::nullopt)}});
    auto* card = qobject_cast<SupplementalTutorCard*>(find(QStringLiteral("correction-turn-2-card")));
    ASSERT_TRUE(card);
    // The corrected form is picked out by its words among all text views under the card, so the
    // sample passage must not occur in an earlier text there.
    const QList<ui::TextView*> views = card->findChildren<ui::TextView*>();
    const auto form = std::find_if(views.begin(), views.end(), [](const ui::TextView* view) {
        return view->plainText().contains(QStringLiteral("I went"));
    });
    ASSERT_NE(form, views.end());
    EXPECT_TRUE((*form)->plainText().contains(QStringLiteral("\"I went\"")));
    // A literal bold tag in the plain text would mean that the learner sees the markup itself
    // instead of its effect.
    EXPECT_FALSE((*form)->plainText().contains(QStringLiteral("<b>")));
}

TEST_F(TutorTurnTest, DialectNotesAreNumberedAgainInEveryTurn)
{
    // Two notes in the first turn and one in the second. The first note of a turn has ids without
    // a number and the next one has the suffix 1, so numbering that ran on across turns would give
    // the second turn's note a 2.
    show({.greeting = QStringLiteral("Hi"),
          .turns = TurnList{
              withDifferences(exchange(QStringLiteral("turn-1"), QStringLiteral("a"), QStringLiteral("b")), 2),
              withDifferences(exchange(QStringLiteral("turn-2"), QStringLiteral("c"), QStringLiteral("d")), 1)}});
    // The bare id is expected twice, once per turn; the second note of the first turn is not
    // counted, as its id carries the suffix.
    const QList<QWidget*> firstNotes = ui::findAll(history, QStringLiteral("dialect-note"));
    EXPECT_EQ(firstNotes.size(), 2);
    for (const char* id :
         {"dialect-note-toggle-1", "dialect-note-forms-1", "dialect-note-explanation-1", "dialect-note-replay-1",
          "dialect-note-indicator-1", "dialect-note-title-glyph-1", "dialect-note-label", "dialect-note-label-1"})
        EXPECT_TRUE(find(QString::fromLatin1(id))) << id;
    EXPECT_FALSE(find(QStringLiteral("dialect-note-2")));
    auto* forms = findElement<ui::TextView>(history, QStringLiteral("dialect-note-forms-1"));
    EXPECT_EQ(forms->accessibleText(), QStringLiteral("🇺🇸 apartment 1 · 🇬🇧 flat 1"));

    // The note comes from the list of matches and the toggle from a separate lookup by id. Both
    // take the first match, which has to be the same note for the checks after the click to mean
    // anything.
    auto* note = qobject_cast<DialectNote*>(firstNotes.value(0));
    ASSERT_TRUE(note);
    QWidget* toggle = findElement(history, QStringLiteral("dialect-note-toggle"));
    EXPECT_TRUE(readAccessible(toggle).state.expanded) << "a note opens expanded and says so";
    QTest::mouseClick(toggle, Qt::LeftButton);
    pumpFrames(stage.frames());
    EXPECT_FALSE(note->isOpen());
    EXPECT_FALSE(note->forms()->isVisible());
    EXPECT_FALSE(readAccessible(toggle).state.expanded);
}

TEST_F(TutorTurnTest, TranslationAreaPrefersTheStoredTranslationThenLoadingThenTheError)
{
    struct Case {
        const char* name;
        bool stored;
        bool pending;
        bool failed;
        const char* shown;
        bool translateShown;
    };
    // A stored translation wins even when the failure flag is set, and it alone removes the
    // translate button. Loading and error each leave that button in place.
    const Case cases[] = {
        {"stored wins over failed", true, false, true, "translation-turn-1-card", false},
        {"pending", false, true, false, "translation-turn-1-loading", true},
        {"failed", false, false, true, "translation-turn-1-error", true},
    };
    for (const Case& c : cases) {
        ConversationTurn turn = exchange(QStringLiteral("turn-1"), QStringLiteral("a"), QStringLiteral("Hello."));
        if (c.stored)
            turn = withTranslation(turn, QStringLiteral("en"), QStringLiteral("Cześć."));
        ConversationHistoryProps props{.greeting = QStringLiteral("Hi"), .turns = TurnList{turn}};
        // Pending is recorded per turn id, whereas the failure used here is one flag for the whole
        // history.
        if (c.pending)
            props.pendingTranslations.insert(QStringLiteral("turn-1"));
        if (c.failed)
            props.allTranslationsFailed = true;
        show(props);
        for (const char* id : {"translation-turn-1-card", "translation-turn-1-loading", "translation-turn-1-error"}) {
            const QWidget* widget = find(QString::fromLatin1(id));
            // Wrapping the id in QByteArray compares the characters; two bare char pointers would
            // compare addresses. As all three ids are checked in each case, exactly one of the
            // areas may be visible.
            EXPECT_EQ(widget && widget->isVisible(), QByteArray(id) == c.shown) << c.name << " " << id;
        }
        EXPECT_EQ(find(QStringLiteral("translation-turn-1-action")) != nullptr, c.translateShown) << c.name;
        if (c.pending) {
            EXPECT_TRUE(findElement(history, QStringLiteral("translation-turn-1-action"))->isEnabled());
        }
    }
}

TEST_F(TutorTurnTest, ReplyBubbleCarriesItsTurnIdsAndReadsItsText)
{
    // The reply contains tags on purpose: the label read out must hold them character for
    // character, not interpret or strip them. The ids put a prefix before the full turn id, which
    // is why turn-7 appears as tutor-turn-turn-7-reply.
    show({.greeting = QStringLiteral("Hi"),
          .turns
          = TurnList{exchange(QStringLiteral("turn-7"), QStringLiteral("a"), QStringLiteral("<b>Plain</b> reply."))}});
    QWidget* reply = findElement(history, QStringLiteral("tutor-turn-turn-7-reply"));
    const QWidget* text = findElement(history, QStringLiteral("tutor-turn-turn-7-reply-text"));
    ASSERT_TRUE(reply && text);
    EXPECT_TRUE(reply->isAncestorOf(text));
    EXPECT_EQ(ui::semanticsTagOf(text)->spec().label, QStringLiteral("<b>Plain</b> reply."));
    EXPECT_TRUE(text->isAncestorOf(findElement(history, QStringLiteral("chat-bubble-reply-turn-7-replay"))));
}

TEST(TutorReplyErrorCopy, ByFailureClass)
{
    // The scope is declared before the reference taken from it, so it is still alive whenever the
    // texts are read.
    LocalizationScope scope(Locale(QStringLiteral("en")), nullptr);
    const AppLocalizations& texts = *scope.localizations();
    const QString transport = QStringLiteral("Can't connect to the tutor. Try again.");
    const QString fallback = QStringLiteral("Couldn't get a reply from the tutor.");
    // Transport and timeout share one message. Http, decoding, missing fields and a failure
    // without a class all end at the general fallback, so a class needs its own row here once it
    // gets its own text.
    const std::pair<std::optional<TutorReplyFailureClass>, QString> cases[] = {
        {TutorReplyFailureClass::transport, transport},
        {TutorReplyFailureClass::timeout, transport},
        {TutorReplyFailureClass::productValidation,
         QStringLiteral("The tutor can't reply to this message. Edit it or drop it.")},
        {TutorReplyFailureClass::dataPersistence, QStringLiteral("The tutor's reply couldn't be saved. Try again.")},
        {TutorReplyFailureClass::http, fallback},
        {TutorReplyFailureClass::decoding, fallback},
        {TutorReplyFailureClass::missingRequiredFields, fallback},
        {std::nullopt, fallback},
    };
    for (const auto& [failure, text] : cases)
        EXPECT_EQ(tutorReplyErrorCopy(texts, failure), text);
}

TEST(VariantNoteText, TakesTheTextAfterTheLastArrow)
{
    LocalizationScope scope(Locale(QStringLiteral("en")), nullptr);
    const AppLocalizations& texts = *scope.localizations();
    // Only the last arrow counts and the rest is trimmed: the second marker leaves two spaces,
    // English US and a space, which becomes English US. Without an arrow the whole marker is used,
    // and with nothing after the arrow the label ends in its own trailing space.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("English US → English UK"), QStringLiteral("From now on: English UK")},
        {QStringLiteral("A → B →  English US "), QStringLiteral("From now on: English US")},
        {QStringLiteral("English UK"), QStringLiteral("From now on: English UK")},
        {QStringLiteral("English US →"), QStringLiteral("From now on: ")},
    };
    for (const auto& [marker, label] : cases)
        EXPECT_EQ(variantNoteText(texts, marker), label) << marker.toStdString();
}

TEST(InstructionCardPalette, CorrectionsAreWarmAndTheNoticeViolet)
{
    // The values are read as alpha, red, green, blue, so the leading FF makes each colour opaque.
    // The comparison covers all three colours of a palette at once.
    const InstructionCardPalette warm{QColor::fromRgba(0xFF9A3413), QColor::fromRgba(0xFFEDCDBD),
                                      QColor::fromRgba(0xFFFBF1E9)};
    EXPECT_EQ(instructionCardPalette(InstructionCardVariant::correction), warm);
    EXPECT_EQ(instructionCardPalette(InstructionCardVariant::naturalCorrection), warm);
    EXPECT_EQ(instructionCardPalette(InstructionCardVariant::notice),
              (InstructionCardPalette{QColor::fromRgba(0xFF463A7C), QColor::fromRgba(0xFFCFC4EE),
                                      QColor::fromRgba(0xFFEEE9FB)}));
}

TEST_F(TutorTurnTest, NoticeCardFoldsToItsTitleWithThirteenBelow)
{
    show({.greeting = QStringLiteral("Hi")});
    auto* card = qobject_cast<SupplementalTutorCard*>(find(QStringLiteral("chat-names-notice-card")));
    ASSERT_TRUE(card);
    // The open height is read before the click because the same row widget is measured again once
    // folded: a row of 40 would have to become 53.
    const int openRow = card->toggle()->height();
    QTest::mouseClick(findElement(history, QStringLiteral("chat-names-notice-toggle")), Qt::LeftButton);
    pumpFrames(stage.frames());
    EXPECT_FALSE(card->isOpen());
    EXPECT_FALSE(card->detail()->isVisible());
    EXPECT_EQ(card->toggle()->height(), openRow + 13);
    EXPECT_EQ(ui::findAll(history, QStringLiteral("supplemental-card-title-glyph")).size(), 1);
}

} // namespace
} // namespace kelmora::test
