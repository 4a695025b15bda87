/*
 * Checks smaller pieces of the onboarding wizard: the function that bolds a label at the start of
 * a line, the panel for a misheard sentence and the summary row. The first is a plain function and
 * needs no stage. The widget tests put their pieces in a column layout on the stage window, show
 * it and pump frames before they read sizes, then find the parts by element id.
 */
#include "app/components/actions/action_button.h"
#include "app/components/foundation/text_view.h"
#include "app/components/foundation/visual_element.h"
#include "app/components/wizard_frame/onboarding_summary_row.h"
#include "app/components/wizard_frame/speech_mismatch_result_panel.h"
#include "tests/support/component_stage.h"
#include "tests/support/frame_pump.h"
#include "tests/support/screenshot.h"
#include "tests/support/ui_lookup.h"

#include <QBoxLayout>

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

TEST(MismatchDetailLine, BoldsTheFirstLabelTheLineStartsWith)
{
    const QStringList labels{"Expected:", "Recognized:"};
    const ui::TextStyle style;
    // The second case has markup in the spoken text, which must come out as the characters it is
    // made of and not as formatting.
    const std::tuple<const char*, const char*, const char*> cases[]{
        {"Expected: I enjoy", "Expected:", " I enjoy"},
        {"Recognized: <b>x</b>", "Recognized:", " <b>x</b>"},
    };
    for (const auto& [line, label, rest] : cases) {
        const ui::TextSpan span = mismatchDetailLineSpan(line, labels, style);
        // An assert, because the lines below index both children.
        ASSERT_EQ(span.children.size(), 2) << line;
        EXPECT_EQ(span.children[0].text, QString::fromUtf8(label));
        EXPECT_EQ(span.children[0].style->weight, QFont::Bold);
        EXPECT_EQ(span.children[1].text, QString::fromUtf8(rest));
        EXPECT_FALSE(span.children[1].style);
        // The pieces joined again give the whole line, so the space after the colon must stay with
        // the rest and not get lost in the split.
        EXPECT_EQ(span.plainText(), QString::fromUtf8(line));
    }
    // Without a known label the text sits on the span itself and there are no children, so callers
    // cannot count on finding two.
    const ui::TextSpan plain = mismatchDetailLineSpan("Nothing was heard.", labels, style);
    EXPECT_TRUE(plain.children.isEmpty());
    EXPECT_EQ(plain.text, QStringLiteral("Nothing was heard."));
}

class WizardFramePieces : public ::testing::Test {
protected:
    // Installs a layout on the stage window and returns the same widget. A widget holds one layout
    // at a time, so this suits one call per test. The stretch takes the spare height below the
    // widget, and the frames are pumped so that sizes are settled on return.
    template<class Widget>
    Widget* shown(Widget* widget)
    {
        auto* column = new QVBoxLayout(stage.window());
        column->addWidget(widget, 0, Qt::AlignHCenter);
        column->addStretch(1);
        stage.show();
        pumpFrames(stage.frames());
        return widget;
    }

    ComponentStage stage;
};

TEST_F(WizardFramePieces, TheMismatchPanelShowsBothLinesAndRetries)
{
    int retries = 0;
    // The two texts come in differently: the expected sentence is passed bare and the panel adds
    // its label, while the recognized line already includes its own.
    auto* panel = shown(new SpeechMismatchResultPanel({.expectedSentence = "I enjoy learning English.",
                                                       .recognizedLine = "Recognized: i enjoy",
                                                       .retry = [&] { ++retries; }},
                                                      stage.window()));
    EXPECT_EQ(findElement<ui::TextView>(panel, "stt-expected-text")->plainText(),
              QStringLiteral("Expected: I enjoy learning English."));
    auto* recognized = findElement<ui::TextView>(panel, "speech-recognition-mismatch-transcript");
    EXPECT_EQ(recognized->plainText(), QStringLiteral("Recognized: i enjoy"));
    EXPECT_EQ(recognized->width(), 332);
    EXPECT_EQ(findElement<ui::TextView>(panel, "stt-result-mismatch-heading")->plainText(),
              QStringLiteral("The sentence couldn't be confirmed."));
    EXPECT_TRUE(ui::isHiddenFromAccessibility(findElement(panel, "stt-result-mismatch-icon")));
    auto* retry = findElement<ActionButton>(panel, "retry-speech-recognition");
    EXPECT_GE(retry->height(), 52);
    retry->click();
    EXPECT_EQ(retries, 1);
    saveScreenshot(stage.window(), QStringLiteral("speech-mismatch-panel"));
}

TEST_F(WizardFramePieces, ASummaryRowWithAQualityIsTallerByTheGapAndTheBadgeLine)
{
    auto* plain = new OnboardingSummaryRow({.rowId = "summary-item-mic", .title = "Microphone", .detail = "Ready"},
                                           stage.window());
    auto* voiced = new OnboardingSummaryRow({.rowId = "summary-item-voicef",
                                             .title = "Female voice - English US with a title long enough to scale",
                                             .detail = "Ava",
                                             .quality = VoiceQuality::enhanced},
                                            stage.window());
    // Two rows share this column, so it is built here and not through shown, which takes a single
    // widget.
    auto* column = new QVBoxLayout(stage.window());
    for (OnboardingSummaryRow* row : {plain, voiced}) {
        // Both rows get the same width, and the long title stays on one line, so the height
        // difference comes from the quality alone.
        row->setFixedWidth(480);
        column->addWidget(row, 0, Qt::AlignHCenter);
    }
    column->addStretch(1);
    stage.show();
    pumpFrames(stage.frames());

    // 20.5 rounds to 21 and 16.8 to 17, which leaves 4; with the gap of 2 the voiced row is 6
    // taller.
    EXPECT_EQ(voiced->height() - plain->height(), 2 + 4) << "2 gap, 20.5 against 16.8 rounded";
    EXPECT_NE(ui::find(voiced, "summary-item-voicef-quality"), nullptr);
    EXPECT_EQ(ui::find(plain, "summary-item-mic-quality"), nullptr);
    // The row with a badge keeps its children apart for accessibility; the plain row does not ask
    // for that.
    EXPECT_TRUE(ui::elementTagsOf(voiced).first()->spec().explicitSemanticChildren);
    EXPECT_FALSE(ui::elementTagsOf(plain).first()->spec().explicitSemanticChildren);
    auto* title = findElement<ui::TextView>(voiced, "summary-item-voicef-title");
    EXPECT_EQ(title->options().maxLines, 1);
    EXPECT_TRUE(title->options().scaleDownToFit);
    // The line keeps its height of 19 even though the long title in it may be scaled down.
    EXPECT_EQ(findElement(voiced, "summary-item-voicef-title-line")->height(), 19);
    saveScreenshot(stage.window(), QStringLiteral("onboarding-summary-rows"));
}

} // namespace
} // namespace kelmora::test
