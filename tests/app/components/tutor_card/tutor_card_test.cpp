/*
 * Covers the tutor card from its pure helpers, the frame height and the id scheme, up to the live
 * widget with its action, badge and hover lift. The fixture supplies one set of props and a place
 * method that puts a card into the stage window using the default frame height. Presses of the
 * action are counted in the fixture through a callback that captures it. Hover tests replace real
 * time with a manual driver, so an animation moves only when the test advances it.
 */
#include "app/components/actions/action_button.h"
#include "app/components/foundation/text_view.h"
#include "app/components/foundation/visual_element.h"
#include "app/components/glyphs/glyph_icon.h"
#include "app/components/tutor_card/tutor_card.h"
#include "app/components/tutor_identity/tutor_avatar.h"
#include "tests/support/accessibility_readers.h"
#include "tests/support/component_stage.h"
#include "tests/support/frame_pump.h"
#include "tests/support/manual_animation_driver.h"
#include "tests/support/screenshot.h"
#include "tests/support/ui_lookup.h"

#include <QAbstractAnimation>
#include <QAccessible>
#include <QEasingCurve>
#include <QTest>
#include <QVariantAnimation>

#include <gtest/gtest.h>

#include <chrono>

namespace kelmora::test {
namespace {

TEST(TutorCardHeight, FollowsLinesAndTextScale)
{
    struct Case {
        TutorCardHeightRequest request;
        double height;
    };
    // The default is three description lines at 20.25 each: two lines give 403.35 − 20.25 = 383.1,
    // and five give 403.35 + 40.5 = 443.85. A second style label line adds 16.1, and a text scale
    // of 1.2 adds 6.72.
    const Case cases[] = {
        {{}, 403.35},
        {{.descriptionLines = 2}, 383.1},
        {{.descriptionLines = 5}, 443.85},
        {{.styleLabelLines = 2}, 419.45},
        {{.textScale = 1.2}, 403.35 + 6.72},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(tutorCardFrameHeight(c.request), c.height, 1e-9) << c.request.descriptionLines;
}

TEST(TutorCardIdsTest, ByCatalogueIndexElseById)
{
    struct Case {
        TutorCardProps props;
        TutorCardIds ids;
    };
    // A catalogue index decides the part prefix and the action's visual id; without one, both are
    // built from the tutor id. The continues flag only switches between start and continue in the
    // action's visual id. The last case shows that the key tutor id changes the accessibility
    // identifier alone, as the default action key still uses the plain id.
    const Case cases[] = {
        {{.id = QStringLiteral("hale"), .continues = false, .catalogueIndex = 0, .keyTutorId = QStringLiteral("hale")},
         {QStringLiteral("tutor-tile-0"), QStringLiteral("start-conversation-0"),
          QStringLiteral("tutor-selection-hale"), QStringLiteral("tutor-card-hale-action")}},
        {{.id = QStringLiteral("hale"), .continues = true, .catalogueIndex = 6, .actionKey = QStringLiteral("k")},
         {QStringLiteral("tutor-tile-6"), QStringLiteral("continue-conversation-6"),
          QStringLiteral("tutor-selection-hale"), QStringLiteral("k")}},
        {{.id = QStringLiteral("hale")},
         {QStringLiteral("hale"), QStringLiteral("hale-start-conversation"), QStringLiteral("tutor-selection-hale"),
          QStringLiteral("tutor-card-hale-action")}},
        {{.id = QStringLiteral("hale"), .continues = true, .keyTutorId = QStringLiteral("other")},
         {QStringLiteral("hale"), QStringLiteral("hale-continue-conversation"), QStringLiteral("tutor-selection-other"),
          QStringLiteral("tutor-card-hale-action")}},
    };
    for (const Case& c : cases) {
        const TutorCardIds ids = tutorCardIds(c.props);
        EXPECT_EQ(ids.partPrefix, c.ids.partPrefix);
        EXPECT_EQ(ids.actionVisualId, c.ids.actionVisualId);
        EXPECT_EQ(ids.accessibilityIdentifier, c.ids.accessibilityIdentifier);
        EXPECT_EQ(ids.actionKey, c.ids.actionKey);
    }
}

class TutorCards : public ::testing::Test {
protected:
    // The index ids and the id-based keys are deliberately different strings, so a test can tell
    // which of the two found a widget. Only the action key depends on whether the conversation
    // continues.
    TutorCardProps selectionProps(bool continues, bool lastUsed)
    {
        return {.id = QStringLiteral("greta-vondale"),
                .tileKey = QStringLiteral("tutor-tile-greta-vondale"),
                .portrait = QStringLiteral("assets/tutors/vondale.png"),
                .initial = QStringLiteral("G"),
                .name = QStringLiteral("Greta Vondale"),
                .description = QStringLiteral("A careful listener who asks one more question than you expect."),
                .styleLabel = QStringLiteral("Warm and precise"),
                .continues = continues,
                .lastUsed = lastUsed,
                .pressed = [this] { ++pressed; },
                .catalogueIndex = 5,
                .keyTutorId = QStringLiteral("greta-vondale"),
                .actionKey = continues ? QStringLiteral("continue-conversation-greta-vondale")
                                       : QStringLiteral("select-tutor-greta-vondale"),
                .badgeKey = QStringLiteral("tutor-tile-greta-vondale-last-used-badge"),
                .avatarElementId = QStringLiteral("tutor-tile-greta-vondale-avatar")};
    }

    // Takes the place of the tile, not of the whole card: the card's own box starts 3 higher to
    // leave room for the lift. The window owns the card, and tests that place one per case delete
    // it themselves.
    TutorCard* place(const TutorCardProps& props, QPointF at = QPointF(40, 40))
    {
        auto* card = new TutorCard(props, stage.window());
        // The height is for default line counts and is fractional, 403.35, while widget geometry
        // is whole numbers.
        card->placeTile(QRectF(at, QSizeF(319, tutorCardFrameHeight({}))));
        card->show();
        stage.show();
        return card;
    }

    ComponentStage stage;
    int pressed = 0;
};

TEST_F(TutorCards, PartsCarryIndexIdsAndIdKeys)
{
    TutorCard* card = place(selectionProps(false, false));
    QWidget* window = stage.window();
    EXPECT_EQ(findElement(window, QStringLiteral("tutor-tile-5")), card->tile());
    // One widget answers to both names, the index id and the tile key.
    EXPECT_EQ(findElement(window, QStringLiteral("tutor-tile-greta-vondale")), card->tile());
    // The element tag keeps the exact fractional size, although the widget itself is rounded to
    // 403 high.
    EXPECT_EQ(ui::elementTagsOf(card->tile()).first()->spec().measurementSize, QSizeF(319, tutorCardFrameHeight({})));
    EXPECT_EQ(card->tile()->geometry(), QRect(0, 3, 319, 403));
    // The tile was asked for at 40, and the 3 units of lift room above it put the card's top at
    // 37.
    EXPECT_EQ(card->geometry().top(), 37);
    for (const char* part : {"name", "personality", "style"}) {
        const QString id = QStringLiteral("tutor-tile-5-") + QLatin1String(part);
        QWidget* byId = findElement(window, id);
        // Each text part must be the same widget under both prefixes, not two widgets with
        // different names.
        EXPECT_EQ(byId, findElement(window, QStringLiteral("tutor-tile-greta-vondale-") + QLatin1String(part))) << part;
    }
    EXPECT_NE(ui::find(window, QStringLiteral("tutor-tile-greta-vondale-avatar")), nullptr);
    EXPECT_TRUE(ui::isHiddenFromAccessibility(card->nameText()));
    EXPECT_EQ(ui::find(window, QStringLiteral("tutor-tile-5-last-used-badge")), nullptr);
    EXPECT_EQ(card->tile()->borderColor(), QColor(0xFFE1D8C8));
    // The action sits at the bottom, 23 above the tile's edge, 42.9 high.
    EXPECT_EQ(card->actionBox()->geometry().bottom() + 1, 403 - 23);
    EXPECT_EQ(card->actionBox()->height(), 43);
    // Three lines of 20.25 make 60.75, rounded to 61.
    EXPECT_EQ(card->description()->height(), 61);
}

TEST_F(TutorCards, StartOrContinueAction)
{
    struct Case {
        bool continues;
        QString visualId;
        QString key;
        QString label;
        QString spoken;
        ActionButtonVariant variant;
        bool icon;
    };
    // The variants differ in more than wording: only the continuing card is primary and has an
    // icon, and its spoken name includes the tutor while the visible label does not.
    const Case cases[] = {
        {false, QStringLiteral("start-conversation-5"), QStringLiteral("select-tutor-greta-vondale"),
         QStringLiteral("Start talking"), QStringLiteral("Start talking"), ActionButtonVariant::secondary, false},
        {true, QStringLiteral("continue-conversation-5"), QStringLiteral("continue-conversation-greta-vondale"),
         QStringLiteral("Continue conversation"), QStringLiteral("Greta Vondale - continue conversation"),
         ActionButtonVariant::primary, true},
    };
    for (const Case& c : cases) {
        TutorCard* card = place(selectionProps(c.continues, false));
        // The visual id belongs to the box around the button and the key to the button itself, so
        // the two lookups must give different widgets.
        EXPECT_EQ(findElement(card, c.visualId), card->actionBox());
        EXPECT_EQ(findElement(card, c.key), card->action());
        EXPECT_EQ(card->action()->props().variant, c.variant);
        EXPECT_EQ(card->action()->label()->plainText(), c.label);
        EXPECT_EQ(card->action()->findChild<GlyphIcon*>() != nullptr, c.icon);
        // One node, the button Tab lands on, told apart from the other cards by the tutor's name.
        const AccessibleReading node = readAccessible(card->action());
        EXPECT_EQ(node.identifier, QStringLiteral("tutor-selection-greta-vondale"));
        EXPECT_EQ(node.name, c.spoken);
        EXPECT_EQ(node.role, QAccessible::Button);
        EXPECT_EQ(node.childCount, 0);
        EXPECT_EQ(QAccessible::queryAccessibleInterface(card->action())->text(QAccessible::Description),
                  QStringLiteral("Greta Vondale"));
        EXPECT_EQ(readAccessible(card->actionBox()).identifier, QString()) << "no second node around it";
        // The counter belongs to the fixture and carries over between cases, so each case compares
        // with its own starting value: 0 in the first, 2 in the second.
        const int before = pressed;
        QTest::mouseClick(card->action(), Qt::LeftButton);
        EXPECT_EQ(pressed, before + 1);
        // A press through the accessibility interface has to reach the same callback as the mouse
        // click.
        QAccessible::queryAccessibleInterface(card->action())
            ->actionInterface()
            ->doAction(QAccessibleActionInterface::pressAction());
        EXPECT_EQ(pressed, before + 2);
        // Removes the card before the next case puts another one at the same position.
        delete card;
    }
}

TEST_F(TutorCards, OnlyTheLastUsedCardHasTheBadgeAndAnInkBorder)
{
    TutorCard* card = place(selectionProps(true, true));
    QWidget* badge = findElement(card, QStringLiteral("tutor-tile-5-last-used-badge"));
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge, findElement(card, QStringLiteral("tutor-tile-greta-vondale-last-used-badge")));
    EXPECT_EQ(badge->pos(), QPoint(12, 12));
    EXPECT_EQ(badge->findChild<ui::TextView*>()->plainText(), QStringLiteral("RECENT"));
    EXPECT_EQ(card->tile()->borderColor(), QColor(0xFF1D1A16));
    // The same card loses its badge and its dark border through apply, so neither is fixed at
    // construction.
    card->apply(selectionProps(true, false));
    EXPECT_EQ(ui::find(card, QStringLiteral("tutor-tile-5-last-used-badge")), nullptr);
    EXPECT_EQ(card->tile()->borderColor(), QColor(0xFFE1D8C8));
}

// The text is 33 characters repeated 12 times, 396 in all, far more than three lines hold. The
// description keeps its 61 and the tile its 403, as with the short text.
TEST_F(TutorCards, LongDescriptionEndsInAnEllipsisWithoutGrowing)
{
    TutorCardProps props = selectionProps(false, false);
    props.description = QString(QStringLiteral("a long description of many words ")).repeated(12);
    TutorCard* card = place(props);
    EXPECT_EQ(card->description()->height(), 61);
    EXPECT_TRUE(card->description()->shownText().size() > 0);
    EXPECT_EQ(card->description()->options().maxLines, 3);
    EXPECT_EQ(card->description()->options().overflow, ui::TextOverflow::ellipsis);
    EXPECT_EQ(card->tile()->height(), 403);
}

// Runs the hover in and out for normal and for reduced motion. Reduced motion still animates
// progress, in 120 ms rather than 200, but the tile stays where it is.
TEST_F(TutorCards, HoverLiftsThreeUnitsUnlessMotionIsReduced)
{
    ManualAnimationDriver animations;
    KeptRunningAnimation clock;
    struct Case {
        bool reducedMotion;
        int duration;
        int liftedTop;
    };
    // The tile rests at 3 inside the card. A full lift brings it to 0; with reduced motion it
    // remains at 3.
    const Case cases[] = {{false, 200, 0}, {true, 120, 3}};
    for (const Case& c : cases) {
        TutorCardProps props = selectionProps(false, false);
        props.reducedMotion = c.reducedMotion;
        // The card is placed without hover first, so that the apply below is a change and starts
        // the animation.
        TutorCard* card = place(props);
        props.forcedHover = true;
        card->apply(props);
        ASSERT_EQ(card->hoverAnimation()->state(), QAbstractAnimation::Running);
        EXPECT_EQ(card->hoverAnimation()->duration(), c.duration);
        // Both durations are even, so two halves of 100 or 60 ms add up to exactly the full run.
        const std::chrono::milliseconds half(c.duration / 2);
        animations.advanceBy(half);
        // Eased out: more than half-way at half the time.
        EXPECT_DOUBLE_EQ(card->hoverProgress(), QEasingCurve(QEasingCurve::OutCubic).valueForProgress(0.5))
            << c.reducedMotion;
        animations.advanceBy(half);
        EXPECT_DOUBLE_EQ(card->hoverProgress(), 1);
        EXPECT_EQ(card->hoverAnimation()->state(), QAbstractAnimation::Stopped);
        EXPECT_EQ(card->tile()->y(), c.liftedTop) << c.reducedMotion;
        // The card's own box never moves: the grid's layout stays.
        EXPECT_EQ(card->geometry(), QRect(40, 37, 319, 406));
        EXPECT_TRUE(card->openArea()->dimmed());
        props.forcedHover = false;
        card->apply(props);
        animations.advanceBy(half);
        // Half-way back the progress is still above zero, so the card returns gradually and does
        // not jump.
        EXPECT_GT(card->hoverProgress(), 0) << c.reducedMotion;
        animations.advanceBy(half);
        EXPECT_DOUBLE_EQ(card->hoverProgress(), 0);
        EXPECT_EQ(card->tile()->y(), 3);
        delete card;
    }
}

TEST_F(TutorCards, Screenshot)
{
    ManualAnimationDriver animations;
    place(selectionProps(false, false), QPointF(40, 60));
    // Cards 319 wide placed 340 apart leave gaps of 21, so the three states stand side by side
    // without overlapping.
    place(selectionProps(true, true), QPointF(380, 60));
    TutorCardProps hovered = selectionProps(false, false);
    hovered.forcedHover = true;
    TutorCard* lifted = place(hovered, QPointF(720, 60));
    // Runs the hover to its end before the picture is taken; otherwise the third card would be
    // caught part-way.
    animations.advanceBy(std::chrono::milliseconds(lifted->hoverAnimation()->duration()));
    EXPECT_DOUBLE_EQ(lifted->hoverProgress(), 1);
    EXPECT_FALSE(saveScreenshot(stage.window(), QStringLiteral("tutor_card")).isEmpty());
}

} // namespace
} // namespace kelmora::test
