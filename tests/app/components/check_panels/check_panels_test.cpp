/*
 * Checks the onboarding gutter's width, the check glyphs' strokes and colours, and the system
 * check panel in its failure and success forms. The gutter and glyph tests call plain functions.
 * The panel tests lay out a real panel in the stage's window through panel(), find its parts by
 * their ids and count button presses in the fixture.
 */
#include "app/components/actions/action_button.h"
#include "app/components/check_panels/check_glyph.h"
#include "app/components/check_panels/step_gutter.h"
#include "app/components/check_panels/system_check_panel.h"
#include "app/components/foundation/text_view.h"
#include "app/components/foundation/visual_element.h"
#include "tests/support/component_stage.h"
#include "tests/support/frame_pump.h"
#include "tests/support/screenshot.h"
#include "tests/support/ui_lookup.h"

#include <QBoxLayout>

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

// Shared by both panel tests, which look the parts up by these very strings; a change here must be
// made in the lookups too.
const OnboardingMessageVisualSemantics ids{
    .badgeId = "badge", .titleId = "title", .bodyId = "body", .primaryId = "primary", .secondaryId = "secondary"};

TEST(StepGutter, IsFourPercentOfTheWindowWithinTwentyAndFiftySix)
{
    // 4 % of 500 is 20 and of 1400 is 56, so these two stand exactly on the limits. 300 would give
    // 12 and is raised to 20; 2000 would give 80 and is cut to 56.
    const std::pair<double, double> cases[]{{300, 20}, {500, 20}, {1000, 40}, {1400, 56}, {2000, 56}};
    for (const auto& [width, gutter] : cases)
        EXPECT_DOUBLE_EQ(onboardingStepGutter(width), gutter) << width;
}

TEST(CheckGlyphs, KeepTheirDesignBoxesAndStrokeWidths)
{
    const QList<CheckGlyphStroke> triangle = checkGlyphStrokes(CheckGlyph::warningTriangle, 26);
    // Stops the test on a wrong count, since the lines below index up to the third stroke.
    ASSERT_EQ(triangle.size(), 3);
    EXPECT_DOUBLE_EQ(triangle[0].width, 2) << "the outline is not scaled";
    EXPECT_DOUBLE_EQ(triangle[1].width, 2 * 26 / 24.0) << "the mark is";
    EXPECT_TRUE(triangle[2].filled);
    // The path's bounds leave out the pen's width, so this checks that the shape grows by 26 / 24
    // even though its outline stroke doesn't.
    const QRectF outline = triangle[0].path.boundingRect();
    EXPECT_NEAR(outline.left(), 2.3 * 26 / 24, 0.6);
    EXPECT_NEAR(outline.bottom(), 20.25 * 26 / 24, 0.01);
    EXPECT_DOUBLE_EQ(checkGlyphStrokes(CheckGlyph::successCheck, 26)[0].width, 2.6);
    // At 14 the stroke shrinks with the glyph, to about 1.52.
    EXPECT_DOUBLE_EQ(checkGlyphStrokes(CheckGlyph::micStatusOk, 14)[0].width, 2.6 * 14 / 24);
    EXPECT_EQ(checkGlyphStrokes(CheckGlyph::micStatusNone, 14).size(), 1) << "no exclamation mark";
    EXPECT_EQ(checkGlyphColor(CheckGlyph::micStatusOk), checkGlyphColor(CheckGlyph::successCheck));
    EXPECT_NE(checkGlyphColor(CheckGlyph::micStatusLow), checkGlyphColor(CheckGlyph::micStatusOk));
    EXPECT_EQ(checkGlyphKey(CheckGlyph::micStatusLow), QStringLiteral("mic-status-glyph-low"));
}

class SystemCheckPanels : public ::testing::Test {
protected:
    // Puts a new layout on the stage's window with each call. A widget holds only one layout, so a
    // test that calls this again must first delete both the panel and the window's layout.
    SystemCheckPanel* panel(SystemCheckPanelProps props)
    {
        auto* shown = new SystemCheckPanel(std::move(props), stage.window());
        auto* layout = new QVBoxLayout(stage.window());
        layout->addWidget(shown);
        stage.show();
        pumpFrames(stage.frames());
        return shown;
    }

    ComponentStage stage;
    // Members because the handlers capture the fixture. They add up over several panels in one
    // test and start at 0 in the next, which gets a fixture of its own.
    int primaryPresses = 0;
    int secondaryPresses = 0;
};

TEST_F(SystemCheckPanels, TheFailureFormShowsTheSecondaryOnlyWithLabelAndHandler)
{
    // Each case holds the label, whether a handler is given, and whether the secondary button is
    // expected.
    const std::tuple<std::optional<QString>, bool, bool> cases[]{
        {QStringLiteral("Check again"), true, true},
        {std::nullopt, true, false},
        {QStringLiteral("Check again"), false, false},
    };
    for (const auto& [label, handler, shown] : cases) {
        // An empty std::function stands for "no handler". The success flag is left unset, which
        // gives the failure form with its warning triangle.
        SystemCheckPanel* failure = panel(
            {.title = "Allow microphone access",
             .body = "Kelmora needs microphone access.",
             .primaryLabel = "Open microphone settings",
             .primary = [this] { ++primaryPresses; },
             .ids = ids,
             .secondaryLabel = label,
             .onSecondary = handler ? std::function<void()>([this] { ++secondaryPresses; }) : std::function<void()>()});
        EXPECT_EQ(ui::find(failure, "secondary") != nullptr, shown);
        EXPECT_NE(ui::find(failure, "warning-triangle"), nullptr);
        EXPECT_EQ(findElement<ui::TextView>(failure, "title")->plainText(), QStringLiteral("Allow microphone access"));
        findElement<ActionButton>(failure, "primary")->click();
        delete failure;
        // Deleting a layout leaves its widgets alive, so the panel is deleted by itself above;
        // with both gone, the next case can install its layout.
        delete stage.window()->layout();
    }
    // One press for each of the three cases: the primary works whether or not the secondary is
    // there.
    EXPECT_EQ(primaryPresses, 3);
}

TEST_F(SystemCheckPanels, TheSuccessFormStacksBadgeTitleAndActionsInTheGutter)
{
    SystemCheckPanel* success = panel({.title = "Speech recognition works.",
                                       .body = "Recognized: “<b>x</b>”",
                                       .primaryLabel = "Continue",
                                       .primary = [this] { ++primaryPresses; },
                                       .ids = ids,
                                       .success = true,
                                       .pageKey = "speech-recognition-success"});
    QWidget* badge = findElement(success, "badge");
    QWidget* title = findElement(success, "title");
    auto* body = findElement<ui::TextView>(success, "body");
    auto* primary = findElement<ActionButton>(success, "primary");
    // The lines below dereference all four, so a missing part must end the test here.
    ASSERT_TRUE(badge && title && body && primary);
    EXPECT_EQ(badge->size(), QSize(60, 60));
    EXPECT_NE(ui::find(badge, "success-check"), nullptr);
    EXPECT_EQ(body->plainText(), QStringLiteral("Recognized: “<b>x</b>”")) << "plain text";
    // Maps to the panel's coordinates, so that gaps can be measured between parts whatever their
    // nesting.
    const auto top = [success](QWidget* widget) { return widget->mapTo(success, QPoint()).y(); };
    // A gap is the lower part's top less the upper part's bottom: a badge at y 0 ends at 60, which
    // puts the title at 76.
    EXPECT_EQ(top(title) - (top(badge) + badge->height()), 16);
    EXPECT_EQ(top(primary) - (top(body) + body->height()), 22);
    EXPECT_GE(primary->height(), 52);
    EXPECT_EQ(ui::find(success, "secondary"), nullptr);
    EXPECT_EQ(success->layout()->contentsMargins().left(), 56) << "4 % of 1440, at most 56";
    primary->click();
    EXPECT_EQ(primaryPresses, 1);
    saveScreenshot(stage.window(), QStringLiteral("system-check-panel-success"));
}

} // namespace
} // namespace kelmora::test
