/*
 * Covers the microphone control and the small animated pieces around it. The first tests call
 * plain functions, which turn a cycle value or a state into halo, bar, dot and look values, so
 * timing needs no widgets or clock. The widget tests then place the real parts in a ComponentStage
 * window and check how props and visibility steer them: apply switches the state of a control that
 * stays alive, motions run only while their indicator is shown, and keys and element tags decide
 * how a part is found.
 */
#include "app/components/foundation/decorated_box.h"
#include "app/components/foundation/design_tokens.h"
#include "app/components/foundation/placeholder_pieces.h"
#include "app/components/foundation/text_view.h"
#include "app/components/foundation/visual_element.h"
#include "app/components/microphone/activity_indicators.h"
#include "app/components/microphone/audio_level_meter.h"
#include "app/components/microphone/indicator_motion.h"
#include "app/components/microphone/looping_motion.h"
#include "app/components/microphone/microphone_control.h"
#include "app/components/microphone/recording_hint.h"
#include "app/components/microphone/recording_indicator.h"
#include "tests/support/accessibility_readers.h"
#include "tests/support/component_stage.h"
#include "tests/support/ui_lookup.h"

#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kelmora::test {
namespace {

using State = MicrophoneState;

TEST(IndicatorMotion, HalosGrowInTheFirstSixtyPercentThenVanish)
{
    EXPECT_EQ(recordingHalosAt(0), (RecordingHalos{0, 0.35, 0, 0.75, 0}));
    // From 0.6 on the halos hold their full spread with alpha 0, so the jump back to zero spread
    // at the next cycle starts from an invisible halo.
    for (double v : {0.6, 0.75, 1.0}) {
        const RecordingHalos halos = recordingHalosAt(v);
        EXPECT_NEAR(halos.outerAlpha, 0, 1e-9) << v;
        EXPECT_NEAR(halos.innerAlpha, 0, 1e-9) << v;
        EXPECT_NEAR(halos.outerSpread, 22, 1e-9) << v;
        EXPECT_NEAR(halos.innerSpread, 12, 1e-9) << v;
    }
    // Ease-out: past the middle of the growth the halo has grown more than half.
    EXPECT_GT(recordingHalosAt(0.3).progress, 0.5);
    EXPECT_DOUBLE_EQ(easeOutCubic(0), 0);
    EXPECT_DOUBLE_EQ(easeOutCubic(1), 1);
}

TEST(IndicatorMotion, BarsAndDotsStayInTheirRange)
{
    for (int step = 0; step <= 100; ++step) {
        const double v = step / 100.0;
        for (int bar = 0; bar < 3; ++bar) {
            EXPECT_GE(processingBarHeight(v, bar), 7);
            // The fraction stays below 1, so 20 is not reached in exact arithmetic; the 1e-9
            // leaves room for rounding.
            EXPECT_LT(processingBarHeight(v, bar), 20.0 + 1e-9);
            EXPECT_GE(typingDotLift(v, bar), 0);
            EXPECT_LE(typingDotLift(v, bar), 2);
        }
    }
    // Bar 1 runs 0.15 of a cycle ahead, giving 8.95 at 0. At 0.9 the sum 1.05 wraps to 0.05, so
    // the bar drops back to 7.65 instead of growing past 20.
    EXPECT_DOUBLE_EQ(processingBarHeight(0, 1), 7 + 13 * 0.15);
    EXPECT_DOUBLE_EQ(processingBarHeight(0.9, 1), 7 + 13 * std::fmod(1.05, 1.0));
}

TEST(IndicatorMotion, MeterBarsClampTheirLevels)
{
    struct Case {
        double level;
        double height;
    };
    // Levels map to 2 + level * 22 after clamping to the range 0 to 1: 0.5 gives 13, 7 gives 24.
    // NaN counts as silence; it needs care because comparisons with NaN are false, so a plain
    // clamp can let it through.
    const Case cases[] = {{0, 2}, {1, 24}, {0.5, 13}, {-3, 2}, {7, 24}, {std::numeric_limits<double>::quiet_NaN(), 2}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(audioLevelBarHeight(c.level, 24, 2), c.height) << c.level;
    // 20 bars of 4 with 19 gaps of 4 make 156. No bars must give 0, not the -4 that the same sum
    // would.
    EXPECT_EQ(audioLevelMeterWidth(20, 4, 4), 156);
    EXPECT_EQ(audioLevelMeterWidth(0, 4, 4), 0);
}

TEST(PlaceholderPieces, SplitsAtTheFirstTwoPlaceholders)
{
    const QChar p = ui::placeholderCharacter;
    EXPECT_EQ(ui::splitAtPlaceholder(QStringLiteral("Speak now")),
              (ui::PlaceholderPieces{QStringLiteral("Speak now")}));
    EXPECT_EQ(ui::splitAtPlaceholder(QString(p) + "tail"), (ui::PlaceholderPieces{QString(), QStringLiteral("tail")}));
    // Text after the second placeholder is dropped, here the c.
    EXPECT_EQ(ui::splitAtPlaceholder("a" + QString(p) + "b" + QString(p) + "c"),
              (ui::PlaceholderPieces{QStringLiteral("a"), QStringLiteral("b")}));
}

TEST(MicrophoneLook, ByState)
{
    struct Case {
        State state;
        bool enabled;
        MicrophoneSurface surface;
        bool bordered;
        QRgb label;
        MicrophoneLeading leading;
    };
    const Case cases[] = {
        {State::ready, true, MicrophoneSurface::gold, false, Palette::ink, MicrophoneLeading::readyDisc},
        {State::recording, true, MicrophoneSurface::recording, false, 0xFFFFFFFF, MicrophoneLeading::recordingSpace},
        {State::processing, false, MicrophoneSurface::quiet, true, Palette::mutedInk,
         MicrophoneLeading::processingBars},
        {State::limited, false, MicrophoneSurface::quiet, true, Palette::softInk, MicrophoneLeading::limitedDisc},
        {State::disabled, false, MicrophoneSurface::disabledGrey, false, Palette::paper,
         MicrophoneLeading::disabledDisc},
    };
    for (const Case& c : cases) {
        const MicrophoneLook look = microphoneLook({.state = c.state, .hasAction = true, .hovered = true});
        const int index = int(c.state);
        EXPECT_EQ(look.enabled, c.enabled) << index;
        EXPECT_EQ(look.surface, c.surface) << index;
        EXPECT_EQ(look.bordered, c.bordered) << index;
        EXPECT_EQ(look.labelColor, QColor::fromRgba(c.label)) << index;
        EXPECT_EQ(look.leading, c.leading) << index;
        // Only a ready control with an action reacts to hover.
        EXPECT_EQ(look.highlight, c.state == State::ready) << index;
    }
}

TEST(MicrophoneLook, PaddingAndHoverRules)
{
    EXPECT_EQ(microphoneLook({.state = State::ready}).padding, QMargins(4, 4, 22, 4));
    // The wizard's wider right padding of 24 applies to ready and recording, while processing
    // keeps 22.
    for (State state : {State::ready, State::recording})
        EXPECT_EQ(microphoneLook({.state = state, .placement = MicrophonePlacement::wizard}).padding.right(), 24);
    EXPECT_EQ(microphoneLook({.state = State::processing, .placement = MicrophonePlacement::wizard}).padding.right(),
              22);
    // Forced hover does not stand in for an action: without hasAction the ready control is neither
    // interactive nor highlighted, and its label turns from ink to paper.
    const MicrophoneLook noAction = microphoneLook({.state = State::ready, .forcedHover = true});
    EXPECT_FALSE(noAction.interactive);
    EXPECT_FALSE(noAction.highlight);
    EXPECT_EQ(noAction.labelColor, DesignTokens::color(Palette::paper));
    EXPECT_TRUE(microphoneLook({.state = State::ready, .hasAction = true, .forcedHover = true}).highlight);
    EXPECT_FALSE(microphoneLook({.state = State::recording, .hasAction = true, .forcedHover = true}).interactive);
}

class MicrophoneWidgets : public ::testing::Test {
protected:
    ComponentStage stage;
};

TEST_F(MicrophoneWidgets, PressesOnlyWhileReadyOrRecording)
{
    int presses = 0;
    MicrophoneProps props{.label = QStringLiteral("Speak"),
                          .press = [&] { ++presses; },
                          .semanticsIdentifier = QStringLiteral("composer-mic-button")};
    auto* control = new MicrophoneControl(props, stage.window());
    control->move(40, 40);
    stage.show();
    // One control goes through the five states by apply and is clicked in each. Ready and
    // recording count one press each; the rest must swallow the click even though press is still
    // set.
    for (State state : {State::ready, State::recording, State::processing, State::limited, State::disabled}) {
        props.state = state;
        control->apply(props);
        QTest::mouseClick(control, Qt::LeftButton);
    }
    EXPECT_EQ(presses, 2);
    EXPECT_EQ(control->height(), 60);
    const AccessibleReading reading = readAccessible(control);
    EXPECT_EQ(reading.identifier, QStringLiteral("composer-mic-button"));
    EXPECT_TRUE(reading.state.disabled);
}

TEST_F(MicrophoneWidgets, RecordingLaysTheRingOverTheLeadingSpace)
{
    auto* control = new MicrophoneControl({.state = State::recording, .label = QStringLiteral("Stop"), .press = [] {}},
                                          stage.window());
    control->move(40, 40);
    stage.show();
    QWidget* ring = findElement(stage.window(), QStringLiteral("r11-microphone-ring"));
    ASSERT_EQ(ring, control->ring());
    EXPECT_TRUE(ring->isVisible());
    // 52 px with 4 px of padding on each side fills the control's height of 60, so the ring covers
    // the leading space reserved in the layout.
    EXPECT_EQ(ring->geometry(), QRect(4, 4, 52, 52));
    EXPECT_TRUE(ui::isHiddenFromAccessibility(ring));
    EXPECT_TRUE(control->recordingIndicator()->motion()->isRunning());
    EXPECT_EQ(control->cursor().shape(), Qt::ArrowCursor);

    control->apply({.state = State::processing, .label = QStringLiteral("Processing")});
    EXPECT_FALSE(ring->isVisible());
    EXPECT_FALSE(control->recordingIndicator()->motion()->isRunning());
    EXPECT_TRUE(control->processingIndicator()->motion()->isRunning());
}

TEST_F(MicrophoneWidgets, HaloShadowsFollowTheFrozenValue)
{
    auto* indicator = new RecordingIndicator(stage.window());
    stage.show();
    // Freezing stops the motion and applies the value at once, so the shadows can be read without
    // pumping frames.
    indicator->motion()->freezeAt(0.0);
    EXPECT_FALSE(indicator->motion()->isRunning());
    const ui::BoxShadow outer = indicator->outerHalo()->layers().first().shadows.first();
    EXPECT_NEAR(outer.color.alphaF(), 0.35, 0.01);
    EXPECT_EQ(outer.spread, 0);
    EXPECT_EQ(outer.blur, 0);
    indicator->motion()->freezeAt(0.6);
    EXPECT_EQ(indicator->innerHalo()->layers().first().shadows.first().color.alpha(), 0);
    EXPECT_NEAR(indicator->innerHalo()->layers().first().shadows.first().spread, 12, 1e-9);
}

TEST_F(MicrophoneWidgets, IndicatorsTickOnlyWhileShown)
{
    auto* typing = new TypingIndicator(stage.window());
    stage.show();
    EXPECT_TRUE(typing->motion()->isRunning());
    typing->hide();
    EXPECT_FALSE(typing->motion()->isRunning());
    typing->show();
    EXPECT_TRUE(typing->motion()->isRunning());
    // Hiding the window hides the indicator with it, though hide() is not called on the indicator
    // itself; the motion has to follow real visibility.
    stage.window()->hide();
    EXPECT_FALSE(typing->motion()->isRunning());
}

TEST_F(MicrophoneWidgets, HintShowsTheGlyphInItsSentenceAndReadsABlackSquare)
{
    auto* hint = new RecordingHint(QStringLiteral("composer-recording-hint"), stage.window());
    hint->setGeometry(20, 20, 600, 40);
    stage.show();
    EXPECT_EQ(ui::find(stage.window(), QStringLiteral("composer-recording-hint")), hint);
    EXPECT_EQ(hint->plainText(),
              QStringLiteral("Speak now - press ") + ui::placeholderCharacter + QStringLiteral(" when you're done."));
    // The visible text carries a placeholder character where the glyph is drawn. A screen reader
    // gets U+25A0, a black square, in its place.
    EXPECT_EQ(readAccessible(hint).name,
              QStringLiteral("Speak now - press ") + QChar(0x25A0) + QStringLiteral(" when you're done."));
    // Renders the hint once so that the glyph's box is read after a paint; a left edge beyond 50
    // shows it stands within the sentence, not at its start.
    hint->grab();
    EXPECT_EQ(hint->stopGlyphBox().size(), QSizeF(12, 12));
    EXPECT_GT(hint->stopGlyphBox().left(), 50);
}

TEST_F(MicrophoneWidgets, MeterBarsKeyedAndMarkedOnlyWithAPrefix)
{
    QList<double> levels(20, 0.0);
    levels[3] = 1;
    levels[4] = std::numeric_limits<double>::quiet_NaN();
    auto* meter = new AudioLevelMeter({.levels = levels}, stage.window());
    stage.show();
    EXPECT_EQ(meter->size(), QSize(156, 24));
    EXPECT_EQ(ui::find(stage.window(), QStringLiteral("audio-level-meter")), meter);
    QWidget* bar = findElement(stage.window(), QStringLiteral("audio-level-meter-bar-3"));
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(ui::elementTagsOf(bar).isEmpty());
    // Bars repeat every 8 px, so bar 3 starts at 24 and bar 4 at 32. The NaN level of bar 4 falls
    // to the 2 px minimum, standing on the bottom edge: 22 + 2 = 24.
    EXPECT_EQ(bar->geometry(), QRect(24, 0, 4, 24));
    EXPECT_EQ(meter->bars()[4]->geometry(), QRect(32, 22, 4, 2));
    EXPECT_EQ(readAccessible(meter).name, QStringLiteral("Microphone level: 20 readings"));

    // Bars are found by key in either case, but get element tags only once keyPrefix is set, which
    // also renames them: the last bar becomes mic-level-19.
    meter->apply({.levels = levels, .keyPrefix = QStringLiteral("mic-level"), .key = QStringLiteral("mic-meter")});
    QWidget* marked = findElement(stage.window(), QStringLiteral("mic-level-19"));
    ASSERT_NE(marked, nullptr);
    EXPECT_EQ(ui::elementTagsOf(marked).first()->spec().role, QStringLiteral("meter_bar"));
    EXPECT_EQ(ui::elementTagsOf(meter).first()->spec().role, QStringLiteral("meter"));
}

} // namespace
} // namespace kelmora::test
