/*
 * Checks what appears below a tutor bubble for a given translation state, how wide it is and how
 * it folds. Each fixture test calls present, which builds host, bubble and presentation in the
 * stage window, applies the props and runs frames, so positions can be read straight afterwards.
 * The fixture's bubble pointer refers to the most recent call and serves as the reference for
 * widths and offsets. Later changes are made through apply or a click on the toggle, followed by
 * more frames where the layout is read again.
 */
#include "app/components/bubbles/conversation_bubble_text.h"
#include "app/components/bubbles/tutor_bubble.h"
#include "app/components/foldable/fold_toggle_row.h"
#include "app/components/foundation/constrained_box.h"
#include "app/components/foundation/decorated_box.h"
#include "app/components/foundation/text_view.h"
#include "app/components/foundation/visual_element.h"
#include "app/components/translation/tutor_translation_card.h"
#include "app/components/translation/tutor_translation_presentation.h"
#include "tests/support/component_stage.h"
#include "tests/support/frame_pump.h"
#include "tests/support/ui_lookup.h"

#include <QTest>

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

// A presentation under a short tutor bubble in a column of the given width.
class Translation : public ::testing::Test {
protected:
    // Builds the tree from the outside in, since the presentation needs both the bubble and its
    // inner box. The stage's window owns the result, and every call overwrites the bubble member.
    TutorTranslationPresentation* present(int width, const TutorTranslationPresentationProps& props,
                                          QWidget* fallback = nullptr)
    {
        auto* host = new ui::ConstrainedBox(stage.window());
        host->setGeometry(0, 0, width, 900);
        host->setRule({.fill = true});
        bubble = new TutorBubble(
            {.bubbleKey = QStringLiteral("chat-bubble-greeting"), .paragraphs = {QStringLiteral("Hello there")}}, host);
        auto* presentation = new TutorTranslationPresentation(bubble, bubble->box(), host);
        // The fallback joins the presentation's tree before it is applied, so it is deleted along
        // with the rest.
        if (fallback)
            fallback->setParent(presentation);
        presentation->apply(props, fallback);
        host->setChild(presentation);
        stage.show();
        // Geometry is settled only after the frames have run; callers compare sizes right after
        // this returns.
        pumpFrames(stage.frames());
        return presentation;
    }

    ComponentStage stage;
    TutorBubble* bubble = nullptr;
};

TEST_F(Translation, BelowIsTheCardElseTheLoadingCardElseTheFallback)
{
    struct Case {
        std::optional<QStringList> translation;
        bool loading;
        bool withFallback;
        QString shownId;
    };
    // The order of precedence shows in the flags: the first case is loading and has a fallback,
    // yet the card wins; the second still has the fallback, yet the loading card wins.
    const Case cases[] = {
        {QStringList{QStringLiteral("Cześć")}, true, true, QStringLiteral("translation-turn-3-card")},
        {std::nullopt, true, true, QStringLiteral("translation-turn-3-loading")},
        {std::nullopt, false, true, QStringLiteral("fallback")},
        {std::nullopt, false, false, QString()},
    };
    for (const Case& c : cases) {
        QWidget* fallback = nullptr;
        if (c.withFallback) {
            fallback = new QWidget();
            fallback->setObjectName(QStringLiteral("fallback"));
            fallback->setFixedHeight(30);
        }
        TutorTranslationPresentation* presentation = present(
            600,
            {.translationId = QStringLiteral("translation-turn-3"), .translation = c.translation, .loading = c.loading},
            fallback);
        QWidget* below = presentation->below();
        // A null widget is read as an empty name, which lets the case with nothing below share
        // this check.
        EXPECT_EQ(below ? below->objectName() : QString(), c.shownId) << c.shownId.toStdString();
        if (!below) {
            // Only the source, no gap below it.
            EXPECT_EQ(presentation->height(), bubble->height());
        }
        // Deleting the host removes this case's bubble, presentation and fallback, so the next
        // case starts in an empty window. The bubble member is stale until present sets it again.
        delete presentation->parentWidget();
    }
}

TEST_F(Translation, FixedWidthIsKeptWhateverTheBubbleWidth)
{
    TutorTranslationPresentation* presentation = present(800,
                                                         {.translationId = QStringLiteral("greeting-translation"),
                                                          .translation = QStringList{QStringLiteral("Hola")},
                                                          .indent = 24,
                                                          .belowWidth = TranslationBelowWidth::fixed,
                                                          .fixedWidth = 776});
    QWidget* card = findElement(presentation, QStringLiteral("greeting-translation-card"));
    ASSERT_TRUE(card);
    // Indent and fixed width add up to the whole column: 24 + 776 = 800. The bubble box stays
    // under 300, so the card cannot have taken its width from there.
    EXPECT_EQ(card->geometry().x(), 24);
    EXPECT_EQ(card->width(), 776);
    EXPECT_LT(bubble->box()->width(), 300);
    // The card starts 10 below the bubble's bottom edge.
    EXPECT_EQ(card->y(), bubble->height() + 10);
}

// With no width mode given, the card takes the width of the bubble's box, not that of the 800 wide
// column or of its own text.
TEST_F(Translation, WithoutWidthTheCardFollowsTheBubble)
{
    TutorTranslationPresentation* presentation
        = present(800,
                  {.translationId = QStringLiteral("greeting-translation"),
                   .translation = QStringList{QStringLiteral("Un saludo bastante largo para la tarjeta")}});
    QWidget* card = presentation->card();
    EXPECT_EQ(card->x(), 0);
    EXPECT_EQ(card->width(), bubble->box()->width());

    // A longer text widens the bubble, and the card follows it.
    bubble->apply({.bubbleKey = QStringLiteral("chat-bubble-greeting"), .paragraphs = {QString(60, u'a')}});
    pumpFrames(stage.frames(), 2);
    EXPECT_EQ(card->width(), bubble->box()->width());
}

// Paragraph ids count from 1, so three paragraphs end at 3 and an id ending in 4 must not exist.
TEST_F(Translation, FoldingHidesTheParagraphsAndKeepsTheCardsIdentity)
{
    TutorTranslationPresentation* presentation = present(
        800,
        {.translationId = QStringLiteral("translation-turn-3"),
         .translation = QStringList{QStringLiteral("Jeden."), QStringLiteral("Dwa."), QStringLiteral("Trzy.")}});
    for (const char* id :
         {"translation-turn-3-paragraph-1", "translation-turn-3-paragraph-2", "translation-turn-3-paragraph-3"})
        EXPECT_TRUE(findElement(presentation, QString::fromLatin1(id))) << id;
    EXPECT_EQ(ui::find(presentation, QStringLiteral("translation-turn-3-paragraph-4")), nullptr);

    TutorTranslationCard* card = presentation->card();
    // Read before the click, because the folded card is compared with it afterwards.
    const int openHeight = card->height();
    EXPECT_EQ(card->toggle()->indicator()->shownText(), QStringLiteral("⌃"));
    QTest::mouseClick(findElement(presentation, QStringLiteral("translation-turn-3-toggle")), Qt::LeftButton);
    pumpFrames(stage.frames());
    EXPECT_FALSE(card->isOpen());
    // The detail is hidden, not merely squeezed to no height. The check means something only
    // because the stage is shown: in a window that is not shown, isVisible is false for every
    // widget.
    EXPECT_FALSE(card->detail()->isVisible());
    EXPECT_LT(card->height(), openHeight);
    EXPECT_EQ(card->toggle()->indicator()->shownText(), QStringLiteral("⌄"));
    EXPECT_EQ(ui::find(presentation, QStringLiteral("translation-turn-3-card")), card);
    // The spoken label is carried by a widget inside the card, not by the card itself.
    const ui::SemanticsTag* node = ui::semanticsTagOf(card->findChild<QWidget*>());
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->spec().label, QStringLiteral("Translation to English"));

    // A new translation text keeps the card and its folding.
    presentation->apply(
        {.translationId = QStringLiteral("translation-turn-3"), .translation = QStringList{QStringLiteral("Inny.")}},
        nullptr);
    // The same pointer proves that the card was updated in place; a rebuilt card would lose the
    // folded state checked next.
    EXPECT_EQ(presentation->card(), card);
    EXPECT_FALSE(card->isOpen());
}

// Below the cap the width is proportional, 1000 × 0.7 = 700. At 1200 the share would be 840, so
// the cap of 748 applies; it takes over from a width of about 1069.
TEST(TutorMessageLayout, SevenTenthsOfTheWidthAtMost748)
{
    EXPECT_EQ(tutorMessageLayoutRule().widthFor(1000, 0), 700);
    EXPECT_EQ(tutorMessageLayoutRule().widthFor(1200, 0), 748);
}

} // namespace
} // namespace kelmora::test
