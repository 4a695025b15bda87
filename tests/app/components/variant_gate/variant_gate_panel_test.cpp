/*
 * Puts a VariantGatePanel on a stage window and checks the cards and texts it shows, what its two
 * buttons run and where its parts stand. The fixture builds and centres the panel; the two text
 * tests then feed new props to that same panel through apply and read the result back, so they
 * cover the change between states too. The click test finds the buttons by element id, starting
 * from the window.
 */
#include "app/components/actions/action_button.h"
#include "app/components/foundation/decorated_box.h"
#include "app/components/foundation/text_view.h"
#include "app/components/foundation/visual_element.h"
#include "app/components/variant_gate/variant_gate_illustration.h"
#include "app/components/variant_gate/variant_gate_panel.h"
#include "app/texts/app_localizations.h"
#include "tests/support/accessibility_readers.h"
#include "tests/support/component_stage.h"
#include "tests/support/screenshot.h"
#include "tests/support/ui_lookup.h"

#include <QTest>

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

class VariantGate : public ::testing::Test {
protected:
    // The panel is a child of the stage window, which deletes it. adjustSize has to come before
    // move because the centring uses the final width: in a window 1000 wide, a panel 400 wide goes
    // to x 300.
    VariantGatePanel* show(const VariantGatePanelProps& props)
    {
        auto* panel = new VariantGatePanel(props, stage.window());
        panel->adjustSize();
        panel->move((stage.window()->width() - panel->width()) / 2, 40);
        stage.show();
        return panel;
    }

    // Reads the first TextView found below each card, so a card's label has to be its first text.
    static QStringList labelsOf(const VariantGatePanel& panel)
    {
        QStringList labels;
        for (const ui::DecoratedBox* card : panel.cards())
            labels.append(card->findChild<ui::TextView*>()->plainText());
        return labels;
    }

    ComponentStage stage;
};

TEST_F(VariantGate, OnlyTheMissingRequirementsGetCardsInTheirFixedOrderAndTheHeadingCountsThem)
{
    struct Case {
        VariantGateChecks checks;
        QStringList ids;
        const char* heading;
    };
    const QString stt = QStringLiteral("variant-gate-missing-item-stt");
    const QString female = QStringLiteral("variant-gate-missing-item-voiceF");
    const QString male = QStringLiteral("variant-gate-missing-item-voiceM");
    // The heading follows the number of false checks: {true, false, false} leaves both voices and
    // reads as a few things, {true, true, false} leaves the male voice and reads as one thing.
    const Case cases[] = {
        {{false, false, false}, {stt, female, male}, "English UK still needs a few things"},
        {{true, false, false}, {female, male}, "English UK still needs a few things"},
        {{false, true, false}, {stt, male}, "English UK still needs a few things"},
        {{true, true, false}, {male}, "English UK still needs one thing"},
        {{false, true, true}, {stt}, "English UK still needs one thing"},
        // Nothing left to set up still words it as one thing: the gate is never shown so.
        {{true, true, true}, {}, "English UK still needs one thing"},
    };
    // One panel goes through the whole table, so apply must remove cards as well as add them: from
    // the fourth case to the fifth, the male voice card gives way to the speech recognition card.
    VariantGatePanel* panel = show({});
    for (const Case& c : cases) {
        panel->apply({.currentDialect = EnglishDialect::us, .targetDialect = EnglishDialect::uk, .checks = c.checks});
        QStringList ids;
        for (const ui::DecoratedBox* card : panel->cards()) {
            // The first tag must carry a public id, since it is dereferenced here. The element id
            // is that public id behind a prefix; the key tag holds it bare.
            const ui::VisualElementSpec spec = ui::elementTagsOf(card).first()->spec();
            EXPECT_EQ(spec.id, QStringLiteral("surfaceCard:") + *spec.semanticPublicId);
            EXPECT_EQ(spec.role, QStringLiteral("card"));
            EXPECT_EQ(ui::keyTagOf(card)->key(), *spec.semanticPublicId);
            ids.append(*spec.semanticPublicId);
        }
        EXPECT_EQ(ids, c.ids);
        EXPECT_EQ(panel->heading()->plainText(), QString::fromUtf8(c.heading));
    }
}

TEST_F(VariantGate, StayNamesTheCurrentDialectWhileEverythingElseNamesTheTarget)
{
    struct Case {
        EnglishDialect current;
        EnglishDialect target;
        const char* stay;
        const char* body;
        QStringList labels;
    };
    const Case cases[] = {
        {EnglishDialect::us,
         EnglishDialect::uk,
         "Stay with English US",
         "Before you start a conversation in English UK, just finish the missing items below.\nYou don't need to "
         "test the microphone again.",
         {"Speech recognition - English UK", "Female voice - English UK", "Male voice - English UK"}},
        {EnglishDialect::uk,
         EnglishDialect::us,
         "Stay with English UK",
         "Before you start a conversation in English US, just finish the missing items below.\nYou don't need to "
         "test the microphone again.",
         {"Speech recognition - English US", "Female voice - English US", "Male voice - English US"}},
    };
    VariantGatePanel* panel = show({});
    for (const Case& c : cases) {
        // The checks are left out, so their defaults apply. Three labels are expected, which means
        // a default check counts as a missing requirement.
        panel->apply({.currentDialect = c.current, .targetDialect = c.target});
        EXPECT_EQ(panel->stayAction()->label()->plainText(), QString::fromUtf8(c.stay));
        EXPECT_EQ(panel->body()->plainText(), QString::fromUtf8(c.body));
        EXPECT_EQ(labelsOf(*panel), c.labels);
        EXPECT_EQ(panel->configureAction()->label()->plainText(), QStringLiteral("Set up now"));
    }
}

TEST_F(VariantGate, ActionsRunTheirExitsAndTheColumnStandsInOrder)
{
    int stays = 0;
    int configures = 0;
    // Speech recognition is present, so the two voice cards remain and the gap between cards can
    // be measured below.
    VariantGatePanel* panel = show({.currentDialect = EnglishDialect::us,
                                    .targetDialect = EnglishDialect::uk,
                                    .checks = {.hasSpeechRecognition = true},
                                    .stay = [&] { ++stays; },
                                    .configure = [&] { ++configures; }});
    auto* stay = findElement<ActionButton>(stage.window(), QStringLiteral("variant-gate-stay"));
    auto* configure = findElement<ActionButton>(stage.window(), QStringLiteral("variant-gate-configure"));
    ASSERT_TRUE(stay && configure);
    QTest::mouseClick(stay, Qt::LeftButton);
    QTest::mouseClick(configure, Qt::LeftButton);
    // Read after both clicks, so a button that also ran the other's exit would show up as a count
    // of 2.
    EXPECT_EQ(stays, 1);
    EXPECT_EQ(configures, 1);
    EXPECT_EQ(readAccessible(stay).identifier, QStringLiteral("variant-gate-stay"));

    const QRect illustration = panel->illustration()->geometry();
    EXPECT_EQ(illustration.size(), QSize(72, 72));
    EXPECT_EQ(illustration.center().x(), panel->rect().center().x());
    // The badge starts 45 in and is 30 wide, so it ends at 75 and stands 3 out over the right and
    // bottom edges of the 72 square.
    EXPECT_EQ(panel->illustration()->badge()->geometry(),
              QRect(illustration.topLeft() + QPoint(45, 45), QSize(30, 30)));
    // QRect::bottom is the last row inside the rectangle, so 1 is added before each gap: a bottom
    // of 71 and a gap of 16 put the heading at 88.
    EXPECT_EQ(panel->heading()->y(), illustration.bottom() + 1 + 16);
    EXPECT_EQ(panel->body()->y(), panel->heading()->geometry().bottom() + 1 + 16);
    ASSERT_EQ(panel->cards().size(), 2);
    const QRect first = panel->cards()[0]->geometry();
    const QRect second = panel->cards()[1]->geometry();
    EXPECT_EQ(first.width(), VariantGatePanel::cardWidth);
    EXPECT_EQ(second.top(), first.bottom() + 1 + 8);
    EXPECT_GE(configure->width(), 160);
    EXPECT_GE(configure->height(), 54);
    EXPECT_EQ(configure->x(), stay->geometry().right() + 1 + 12);
    EXPECT_EQ(stay->y(), configure->y());
    // Both positions are mapped to the panel so they compare even if button and card have
    // different parents. Being more than 23 below the card's end means a gap of at least 24.
    EXPECT_GT(stay->mapTo(panel, QPoint()).y(), panel->cards()[1]->mapTo(panel, QPoint()).y() + second.height() + 23);
}

TEST_F(VariantGate, Screenshot)
{
    show(
        {.currentDialect = EnglishDialect::us, .targetDialect = EnglishDialect::uk, .stay = [] {}, .configure = [] {}});
    EXPECT_FALSE(saveScreenshot(stage.window(), QStringLiteral("variant-gate-panel")).isEmpty());
}

} // namespace
} // namespace kelmora::test
