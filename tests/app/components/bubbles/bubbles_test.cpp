/*
 * Checks the chat bubbles' widths, alignment, ids, buttons and text on real widgets, by reading
 * their laid-out geometry and element tags. A test makes a list of fixed width with list() and
 * mostly hands its bubble to place(), which adds it, shows the window and pumps frames, so that
 * sizes read afterwards are settled. The list is a child of the stage's window and each bubble a
 * child of its list, so what a test doesn't delete goes with its parent.
 */
#include "app/components/bubbles/conversation_bubble_text.h"
#include "app/components/bubbles/learner_bubble.h"
#include "app/components/bubbles/tutor_bubble.h"
#include "app/components/foundation/constrained_box.h"
#include "app/components/foundation/decorated_box.h"
#include "app/components/foundation/text_view.h"
#include "app/components/foundation/ui_environment.h"
#include "app/components/foundation/visual_element.h"
#include "app/components/pills/replay_button.h"
#include "app/core/model/tutor_reply_paragraphs.h"
#include "tests/support/component_stage.h"
#include "tests/support/frame_pump.h"
#include "tests/support/ui_lookup.h"

#include <QGraphicsOpacityEffect>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

// Gives nothing both for a widget without an effect and for one with another kind of effect, since
// the cast is null in either case. A test can so tell "not dimmed" from an effect that happens to
// be at 1.
std::optional<double> opacityOf(const QWidget* widget)
{
    const auto* effect = qobject_cast<const QGraphicsOpacityEffect*>(widget->graphicsEffect());
    return effect ? std::optional<double>(effect->opacity()) : std::nullopt;
}

// A list of the given width holding one bubble, laid out.
class Bubbles : public ::testing::Test {
protected:
    QWidget* list(int width)
    {
        auto* host = new QWidget(stage.window());
        host->setGeometry(0, 0, width, 800);
        new QVBoxLayout(host);
        // Without margins a bubble gets the list's whole width; the expected 480 of 600 and the x
        // of 0 rest on this.
        host->layout()->setContentsMargins(0, 0, 0, 0);
        return host;
    }

    // A template so that the caller gets its own bubble type back and can go on to box() or the
    // buttons. The host must come from list(), as the cast below relies on its QVBoxLayout.
    template<class Bubble>
    Bubble* place(QWidget* host, Bubble* bubble)
    {
        // Only a vertical alignment is given, so the bubble widget still spans the list's width,
        // and the narrower box is the bubble's own doing.
        static_cast<QVBoxLayout*>(host->layout())->addWidget(bubble, 0, Qt::AlignTop);
        stage.show();
        pumpFrames(stage.frames());
        return bubble;
    }

    ComponentStage stage;
};

TEST_F(Bubbles, ListenIdComesFromReplayIdElseKeyElseTheFixedOne)
{
    struct Case {
        std::optional<QString> key;
        std::optional<QString> replayId;
        QString expected;
    };
    // A key gets "-replay" appended, while a replayId is taken as it stands:
    // "chat-bubble-reply-turn-1-replay" is not lengthened again, and it wins although a key is
    // given too.
    const Case cases[] = {
        {QStringLiteral("chat-bubble-greeting"), std::nullopt, QStringLiteral("chat-bubble-greeting-replay")},
        {QStringLiteral("chat-bubble-reply"), QStringLiteral("chat-bubble-reply-turn-1-replay"),
         QStringLiteral("chat-bubble-reply-turn-1-replay")},
        {std::nullopt, std::nullopt, QStringLiteral("chat-bubble-replay")},
    };
    QWidget* host = list(600);
    for (const Case& c : cases) {
        // Not placed or shown: the ids are set at construction and need no layout.
        auto* bubble = new TutorBubble(
            {.bubbleKey = c.key, .paragraphs = tutorReplyParagraphs(QStringLiteral("Hi")), .replayId = c.replayId},
            host);
        EXPECT_EQ(bubble->listenButton()->props().id, c.expected);
        EXPECT_EQ(ui::elementTagsOf(bubble->listenButton()).value(0)->spec().role, QStringLiteral("button"));
        EXPECT_FALSE(ui::elementTagsOf(bubble->listenButton()).value(0)->spec().exposeSemanticsIdentifier);
        delete bubble;
    }
}

TEST_F(Bubbles, TranslateShowsOnlyWithItsIdAndIsInertWhilePendingDimmedWhileBlocked)
{
    // Runs through all the states below. It reaches 1 with the first click, so each later check
    // for 1 means that the click just made did nothing.
    int translations = 0;
    QWidget* host = list(600);
    auto* bubble = place(host,
                         new TutorBubble({.bubbleKey = QStringLiteral("chat-bubble-reply"),
                                          .paragraphs = tutorReplyParagraphs(QStringLiteral("Hi"))},
                                         host));
    EXPECT_EQ(bubble->translateButton(), nullptr);

    // Changed step by step and applied whole each time. Pending is switched off again before
    // blocked is switched on, so that each is seen alone.
    TutorBubbleProps props{.bubbleKey = QStringLiteral("chat-bubble-reply"),
                           .paragraphs = tutorReplyParagraphs(QStringLiteral("Hi")),
                           .translationId = QStringLiteral("translation-turn-3"),
                           .onTranslate = [&] { ++translations; }};
    bubble->apply(props);
    ASSERT_NE(bubble->translateButton(), nullptr);
    EXPECT_EQ(bubble->translateButton()->props().id, QStringLiteral("translation-turn-3-action"));
    // The button is asked for anew after each apply(), because apply() can create it or take it
    // away; a pointer kept from before could dangle.
    QTest::mouseClick(bubble->translateButton(), Qt::LeftButton);
    EXPECT_EQ(translations, 1);

    props.translationPending = true;
    bubble->apply(props);
    QTest::mouseClick(bubble->translateButton(), Qt::LeftButton);
    EXPECT_EQ(translations, 1);
    // Pending differs from blocked: the button stays enabled and undimmed, so something other than
    // the disabled state must swallow the click.
    EXPECT_FALSE(opacityOf(bubble->translateButton()));
    EXPECT_TRUE(bubble->translateButton()->isEnabled());

    props.translationPending = false;
    props.blocked = true;
    bubble->apply(props);
    QTest::mouseClick(bubble->translateButton(), Qt::LeftButton);
    EXPECT_EQ(translations, 1);
    // Compares the optional itself, so a missing effect fails the check instead of being read.
    EXPECT_EQ(opacityOf(bubble->translateButton()), 0.55);
    EXPECT_FALSE(bubble->translateButton()->isEnabled());
    // Listening stays possible.
    EXPECT_TRUE(bubble->listenButton()->isEnabled());

    // The handler is still set here, so the missing id alone must be enough to remove the button.
    props.translationId.reset();
    bubble->apply(props);
    EXPECT_EQ(bubble->translateButton(), nullptr);
}

TEST_F(Bubbles, LearnerBubbleIsAtMostFourFifthsAndRightAligned)
{
    QWidget* host = list(600);
    // 400 letters without a break are far wider than the list, so the cap decides the width: 0.8 *
    // 600 = 480.
    auto* bubble = place(
        host,
        new LearnerBubble({.bubbleKey = QStringLiteral("chat-bubble-user"),
                           .paragraphs = tutorReplyParagraphs(QString(400, u'w') + QStringLiteral(" and more words"))},
                          host));
    const QRect box = bubble->box()->geometry();
    EXPECT_EQ(box.width(), 480);
    // QRect::right() is left + width - 1, so a box flush with the edge of a 600 wide bubble runs
    // from 120 to 599.
    EXPECT_EQ(box.right(), bubble->width() - 1);
    // The unbroken word wraps inside the box instead of widening it.
    for (ui::TextView* paragraph : bubble->text()->paragraphs())
        EXPECT_LE(paragraph->mapTo(bubble, QPoint(paragraph->width(), 0)).x(), bubble->width());
    // Tall enough to show that the text went onto many lines and was not cut off.
    EXPECT_GT(box.height(), 100);
    // The key names the box and not the bubble widget, which spans the whole list.
    EXPECT_EQ(findElement(host, QStringLiteral("chat-bubble-user")), bubble->box());

    // Short text keeps its natural width well below the cap, yet still ends at the right edge.
    auto* shortOne = place(host, new LearnerBubble({.paragraphs = tutorReplyParagraphs(QStringLiteral("Hi"))}, host));
    EXPECT_LT(shortOne->box()->width(), 100);
    EXPECT_EQ(shortOne->box()->geometry().right(), shortOne->width() - 1);
}

TEST_F(Bubbles, TutorBubbleFillsWhenAskedElseTakesAtMostFourFifths)
{
    QWidget* host = list(600);
    const QString text = QString(200, u'a');
    // The text is short, so a width of 600 can only come from fillAvailableWidth.
    auto* filling = place(
        host,
        new TutorBubble({.paragraphs = tutorReplyParagraphs(QStringLiteral("Hi")), .fillAvailableWidth = true}, host));
    auto* capped = place(host, new TutorBubble({.paragraphs = tutorReplyParagraphs(text)}, host));
    EXPECT_EQ(filling->box()->width(), 600);
    EXPECT_EQ(capped->box()->width(), 480);
    // A tutor's bubble begins at the left edge, where a learner's of the same width would begin at
    // 120.
    EXPECT_EQ(capped->box()->x(), 0);
}

TEST_F(Bubbles, TinyWidthsGiveNoNegativeSize)
{
    QWidget* host = list(20);
    auto* tutor = place(
        host, new TutorBubble({.paragraphs = tutorReplyParagraphs(QString()), .fillAvailableWidth = false}, host));
    auto* learner = place(host, new LearnerBubble({.paragraphs = tutorReplyParagraphs(QStringLiteral("x"))}, host));
    for (const QWidget* box : {static_cast<QWidget*>(tutor->box()), static_cast<QWidget*>(learner->box())}) {
        EXPECT_GE(box->width(), 0);
        EXPECT_GE(box->height(), 0);
        // So narrow, a bubble's share of the width is all of it.
        EXPECT_LE(box->width(), 20);
    }
}

TEST_F(Bubbles, TextSplitsIntoParagraphsEightApartAndStaysPlain)
{
    struct Case {
        QString text;
        QStringList paragraphs;
    };
    // A blank line splits with either kind of line ending, spaces alone give no paragraph, and
    // markup is shown as typed.
    const Case cases[] = {
        {QStringLiteral("First line.\n\nSecond line."),
         {QStringLiteral("First line."), QStringLiteral("Second line.")}},
        {QStringLiteral("First line.\r\n\r\nSecond line."),
         {QStringLiteral("First line."), QStringLiteral("Second line.")}},
        {QStringLiteral("   "), {}},
        {QStringLiteral("<b>x</b> & <i>y</i>"), {QStringLiteral("<b>x</b> & <i>y</i>")}},
    };
    QWidget* host = list(600);
    for (const Case& c : cases) {
        auto* text = place(host, new ConversationBubbleText({.paragraphs = tutorReplyParagraphs(c.text)}, host));
        QStringList shown;
        for (ui::TextView* paragraph : text->paragraphs())
            shown.append(paragraph->shownText());
        EXPECT_EQ(shown, c.paragraphs) << c.text.toStdString();
        if (text->paragraphs().size() == 2) {
            // QRect::bottom() is one less than the true lower edge, hence the extra 1: a paragraph
            // 20 high at y 0 has its bottom at 19, and the next at 28 gives 28 - 19 - 1 = 8.
            EXPECT_EQ(text->paragraphs()[1]->y() - text->paragraphs()[0]->geometry().bottom() - 1, 8);
        }
        if (c.paragraphs.isEmpty()) {
            EXPECT_EQ(ui::heightAtWidth(text, 600), 0);
        }
        // Removed so that the next case's text has the list to itself.
        delete text;
    }
}

TEST_F(Bubbles, BubblesAreChatBubbleElementsNamedByTheirKey)
{
    QWidget* host = list(600);
    auto* tutor = place(host,
                        new TutorBubble({.bubbleKey = QStringLiteral("chat-bubble-greeting"),
                                         .paragraphs = tutorReplyParagraphs(QStringLiteral("Hello"))},
                                        host));
    auto* learner = place(host,
                          new LearnerBubble({.bubbleKey = QStringLiteral("chat-bubble-user"),
                                             .paragraphs = tutorReplyParagraphs(QStringLiteral("Hi"))},
                                            host));
    const ui::VisualElementSpec tutorSpec = ui::elementTagsOf(tutor->box()).value(0)->spec();
    EXPECT_EQ(tutorSpec.id, QStringLiteral("chat-bubble-greeting"));
    EXPECT_EQ(tutorSpec.role, QStringLiteral("chat_bubble"));
    EXPECT_TRUE(tutorSpec.paintNotApplicable.isEmpty());
    const ui::VisualElementSpec learnerSpec = ui::elementTagsOf(learner->box()).value(0)->spec();
    // The learner's box declares the border as the one aspect that doesn't apply to it; the
    // tutor's declares none.
    EXPECT_EQ(learnerSpec.paintNotApplicable, QList<ui::VisualPaintAspect>{ui::VisualPaintAspect::border});
    // Without a key the box carries no element tag at all, unlike the listen button, which falls
    // back to a fixed id.
    auto* unkeyed = place(host, new TutorBubble({.paragraphs = tutorReplyParagraphs(QStringLiteral("Hello"))}, host));
    EXPECT_TRUE(ui::elementTagsOf(unkeyed->box()).isEmpty());
}

TEST_F(Bubbles, TypingBubbleIsALiveRegionAsWideAsItsDots)
{
    QWidget* host = list(600);
    auto* typing = place(host, new TutorTypingBubble(QStringLiteral("chat-typing-indicator"), host));
    const ui::SemanticsTag* node = ui::semanticsTagOf(typing->box());
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->spec().label, QStringLiteral("Tutor is typing"));
    EXPECT_EQ(node->spec().role, ui::SemanticsRole::live);
    // The four-fifths cap would allow 480, so a width under 120 shows that the content sets it.
    EXPECT_LT(typing->box()->width(), 120);
    EXPECT_EQ(typing->box()->x(), 0);
}

} // namespace
} // namespace kelmora::test
