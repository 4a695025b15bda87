/*
 * Checks pill and replay buttons at two levels: free functions that choose colours and glyphs from
 * plain values, and built widgets on a stage. Widget tests parent the button to the stage's
 * window, show the stage, and read the outcome back from element tags, accessibility, the graphics
 * effect or the paint layers. Later states are reached by passing a fresh props object to apply.
 * For a pill, having a press action is what separates a button from disabled text. Animation time
 * moves only when the test advances it.
 */
#include "app/components/foundation/design_tokens.h"
#include "app/components/foundation/text_view.h"
#include "app/components/foundation/visual_element.h"
#include "app/components/pills/pill_button.h"
#include "app/components/pills/replay_button.h"
#include "app/components/surfaces/control_frame.h"
#include "app/components/surfaces/sound_circle.h"
#include "tests/support/accessibility_readers.h"
#include "tests/support/component_stage.h"
#include "tests/support/manual_animation_driver.h"
#include "tests/support/ui_lookup.h"

#include <QGraphicsOpacityEffect>
#include <QTest>

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

QColor role(QRgb value)
{
    return DesignTokens::color(value);
}

// Gives nullopt when the widget has no opacity effect, which is different from an effect at full
// opacity. qobject_cast accepts the null that graphicsEffect() returns when none is set.
// EXPECT_FALSE on the result therefore means no effect is installed; an opacity of 0.0 would still
// count as present.
std::optional<double> opacityOf(const QWidget* widget)
{
    const auto* effect = qobject_cast<const QGraphicsOpacityEffect*>(widget->graphicsEffect());
    return effect ? std::optional<double>(effect->opacity()) : std::nullopt;
}

// Hover changes only the border of an action pill, from controlBorder to outlineGrey; fill and
// text stay. A state pill keeps controlBorder even when hovered.
TEST(PillButtonColors, ByAppearanceAndHover)
{
    struct Case {
        PillButtonAppearance appearance;
        bool hover;
        // Listed in the order fill, border, text.
        PillButtonColors colors;
    };
    const Case cases[] = {
        {PillButtonAppearance::action, false, {role(Palette::paper), role(Palette::controlBorder), role(Palette::ink)}},
        {PillButtonAppearance::action, true, {role(Palette::paper), role(Palette::outlineGrey), role(Palette::ink)}},
        {PillButtonAppearance::state,
         true,
         {role(Palette::stateFill), role(Palette::controlBorder), role(Palette::ink)}},
        {PillButtonAppearance::trainingFinish,
         false,
         {role(Palette::errorTint), role(Palette::errorBorder), role(Palette::warmAccent)}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pillButtonColors(c.appearance, c.hover, std::nullopt), c.colors) << int(c.appearance) << c.hover;
    // A border colour passed as the third argument wins in both hover states, so hover cannot
    // replace it.
    for (bool hover : {false, true})
        EXPECT_EQ(pillButtonColors(PillButtonAppearance::action, hover, QColor(Qt::red)).border, QColor(Qt::red));
}

// Playing turns the play icon into stop but leaves translate alone. An explicit glyph comes before
// both: translate with practice given, while playing, yields practice.
TEST(ReplayGlyph, ChosenByIconGlyphAndPlaying)
{
    EXPECT_EQ(replayGlyph(ReplayIcon::play, std::nullopt, false), Glyph::play);
    EXPECT_EQ(replayGlyph(ReplayIcon::play, std::nullopt, true), Glyph::stop);
    EXPECT_EQ(replayGlyph(ReplayIcon::translate, std::nullopt, false), Glyph::translate);
    EXPECT_EQ(replayGlyph(ReplayIcon::translate, std::nullopt, true), Glyph::translate);
    EXPECT_EQ(replayGlyph(ReplayIcon::translate, Glyph::practice, true), Glyph::practice);
}

class Pills : public ::testing::Test {
protected:
    ComponentStage stage;
};

// The id is the semantics identifier if given, else the public id, else "pill-button". The three
// steps add one source at a time, and the last keeps publicId set, so it proves precedence and not
// just presence. Props left out of a designated initializer take their defaults, which is why
// label and press are repeated.
TEST_F(Pills, ElementIdFallsBackFromIdentifierToPublicIdToPillButton)
{
    auto* pill = new PillButton({.label = QStringLiteral("New"), .press = [] {}}, stage.window());
    stage.show();
    ASSERT_EQ(ui::elementTagsOf(pill).size(), 1);
    EXPECT_EQ(ui::elementTagsOf(pill).first()->spec().id, QStringLiteral("pill-button"));
    pill->apply({.label = QStringLiteral("New"), .press = [] {}, .publicId = QStringLiteral("chat-new")});
    EXPECT_EQ(ui::elementTagsOf(pill).first()->spec().id, QStringLiteral("chat-new"));
    pill->apply({.label = QStringLiteral("New"),
                 .press = [] {},
                 .publicId = QStringLiteral("chat-new"),
                 .semanticsIdentifier = QStringLiteral("chat-new-button")});
    const ui::VisualElementSpec spec = ui::elementTagsOf(pill).first()->spec();
    EXPECT_EQ(spec.id, QStringLiteral("chat-new-button"));
    EXPECT_EQ(spec.role, QStringLiteral("button"));
    EXPECT_FALSE(spec.exposeSemanticsIdentifier);
    // The button is the one node, the control Tab lands on.
    EXPECT_EQ(readAccessible(pill).identifier, QStringLiteral("chat-new-button"));
    EXPECT_EQ(readAccessible(pill).name, QStringLiteral("New"));
    EXPECT_EQ(readAccessible(pill).role, QAccessible::Button);
    EXPECT_EQ(pill->height(), 32);
}

// The hover change takes 200 ms, so the test stops at 100 ms, where the border must equal neither
// end, and again at 200 ms, where it must have arrived.
TEST_F(Pills, APillsColoursMoveOverTwoHundredMillisecondsOnceShown)
{
    ManualAnimationDriver animations;
    KeptRunningAnimation running;
    auto* pill = new PillButton({.label = QStringLiteral("New"), .press = [] {}}, stage.window());
    stage.show();
    const PillButtonColors rest = pillButtonColors(PillButtonAppearance::action, false, std::nullopt);
    const PillButtonColors hover = pillButtonColors(PillButtonAppearance::action, true, std::nullopt);
    // Without two different borders the halfway checks below would prove nothing.
    ASSERT_NE(rest.border, hover.border);
    EXPECT_EQ(pill->shownColors(), rest) << "the first look is at once";

    pill->apply({.label = QStringLiteral("New"), .press = [] {}, .forcedHover = true});
    // colors() jumps to the target at once; shownColors() is what moves over time.
    EXPECT_EQ(pill->colors(), hover);
    animations.advanceBy(std::chrono::milliseconds(100));
    const QColor halfway = pill->shownColors().border;
    EXPECT_NE(halfway, rest.border);
    EXPECT_NE(halfway, hover.border);
    animations.advanceBy(std::chrono::milliseconds(100));
    EXPECT_EQ(pill->shownColors().border, hover.border);
}

// A pill without a press action is disabled whatever its appearance. Dimming needs both
// conditions: dimWhenDisabled set and no press action. The last apply keeps the flag but adds an
// action, and the effect goes away again.
TEST_F(Pills, DisabledPillIsTextAndDimmedOnlyWhenAsked)
{
    int presses = 0;
    auto* pill = new PillButton({.label = QStringLiteral("English US"), .appearance = PillButtonAppearance::state},
                                stage.window());
    stage.show();
    QTest::mouseClick(pill, Qt::LeftButton);
    EXPECT_EQ(ui::elementTagsOf(pill).first()->spec().role, QStringLiteral("text"));
    EXPECT_FALSE(opacityOf(pill));
    EXPECT_TRUE(readAccessible(pill).state.disabled);

    pill->apply({.label = QStringLiteral("English US"), .dimWhenDisabled = true});
    EXPECT_EQ(opacityOf(pill), 0.55);
    pill->apply({.label = QStringLiteral("English US"), .press = [&] { ++presses; }, .dimWhenDisabled = true});
    EXPECT_FALSE(opacityOf(pill));
    QTest::mouseClick(pill, Qt::LeftButton);
    EXPECT_EQ(presses, 1);
}

// The fill is declared on the pill itself and the text colour on its label, so each has its own
// paint owner tag. In a colours() entry, second is the colour.
TEST_F(Pills, DeclaresItsColoursToTheCapture)
{
    auto* pill = new PillButton(
        {.label = QStringLiteral("Finish"), .press = [] {}, .appearance = PillButtonAppearance::trainingFinish},
        stage.window());
    stage.show();
    const QList<ui::PaintOwnerTag*> container = ui::paintOwnerTagsOf(pill);
    ASSERT_EQ(container.size(), 1);
    EXPECT_EQ(container.first()->visualPartId(), QStringLiteral("container"));
    EXPECT_EQ(container.first()->colors().first().second, role(Palette::errorTint));
    const QList<ui::PaintOwnerTag*> text = ui::paintOwnerTagsOf(pill->label());
    ASSERT_EQ(text.size(), 1);
    EXPECT_EQ(text.first()->colors().first().second, role(Palette::warmAccent));
}

// One id names three widgets: the button takes it as given, the circle adds "-glyph-circle" and
// the icon adds "-glyph".
TEST_F(Pills, ReplayButtonIdsAndPlayingState)
{
    int presses = 0;
    ReplayButtonProps props{
        .id = QStringLiteral("tutor-replay-7"), .label = QStringLiteral("Listen"), .press = [&] { ++presses; }};
    auto* replay = new ReplayButton(props, stage.window());
    stage.show();
    EXPECT_EQ(ui::find(stage.window(), QStringLiteral("tutor-replay-7")), replay);
    EXPECT_EQ(ui::find(stage.window(), QStringLiteral("tutor-replay-7-glyph-circle")), replay->soundCircle());
    EXPECT_EQ(ui::find(stage.window(), QStringLiteral("tutor-replay-7-glyph")), replay->soundCircle()->glyphIcon());
    EXPECT_GE(replay->height(), 42);

    // Playing outranks hover: although hover is forced, hoverLook() stays false and the background
    // takes stateFill. The button still accepts a click, so the same press action serves the stop
    // glyph.
    props.playing = true;
    props.forcedHover = true;
    replay->apply(props);
    EXPECT_EQ(replay->soundCircle()->glyphIcon()->props().glyph, Glyph::stop);
    EXPECT_FALSE(replay->hoverLook());
    EXPECT_EQ(replay->background()->layers().first().fill, role(Palette::stateFill));
    QTest::mouseClick(replay, Qt::LeftButton);
    EXPECT_EQ(presses, 1);
}

// Disabled outranks both the press action and the forced hover given here: the click is not
// counted and the fill stays paper. Only the opacity shows the state, as the label keeps its ink
// colour.
TEST_F(Pills, DisabledReplayKeepsPaperAndOffersNoPress)
{
    int presses = 0;
    auto* replay = new ReplayButton({.id = QStringLiteral("note-replay"),
                                     .label = QStringLiteral("Translate"),
                                     .press = [&] { ++presses; },
                                     .icon = ReplayIcon::translate,
                                     .disabled = true,
                                     .disabledOpacity = 0.55,
                                     .forcedHover = true},
                                    stage.window());
    stage.show();
    QTest::mouseClick(replay, Qt::LeftButton);
    EXPECT_EQ(presses, 0);
    EXPECT_EQ(opacityOf(replay), 0.55);
    EXPECT_EQ(replay->background()->layers().first().fill, role(Palette::paper));
    EXPECT_EQ(replay->soundCircle()->glyphIcon()->props().glyph, Glyph::translate);
    EXPECT_EQ(replay->label()->textStyle().color, role(Palette::ink));
    EXPECT_TRUE(readAccessible(replay).state.disabled);
}

} // namespace
} // namespace kelmora::test
