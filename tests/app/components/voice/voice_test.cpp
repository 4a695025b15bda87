/*
 * Checks the voice quality badge and the preview label as a user and a screen reader meet them:
 * texts, colours, sizes and which part is visible. Each test creates its view as a child of the
 * stage window and shows the stage before reading it. Two tests then change that view in place,
 * through apply or setPlaying, and read it again.
 */
#include "app/components/foundation/design_tokens.h"
#include "app/components/foundation/text_view.h"
#include "app/components/foundation/visual_element.h"
#include "app/components/surfaces/sound_circle.h"
#include "app/components/voice/voice_preview_state_label.h"
#include "app/components/voice/voice_quality_badge.h"
#include "tests/support/accessibility_readers.h"
#include "tests/support/component_stage.h"

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

class VoiceViews : public ::testing::Test {
protected:
    ComponentStage stage;
};

TEST_F(VoiceViews, BadgeTextsAndColoursByQuality)
{
    struct Case {
        VoiceQuality quality;
        const char* name;
        QRgb text;
    };
    const Case cases[] = {{VoiceQuality::premium, "Premium", Palette::ink},
                          {VoiceQuality::enhanced, "Enhanced", Palette::deepInk},
                          {VoiceQuality::basic, "Basic", Palette::mutedInk}};
    // The same badge is taken through the three qualities, so each apply has to replace the text
    // and colour left by the one before.
    auto* badge = new VoiceQualityBadge({}, stage.window());
    stage.show();
    for (const Case& c : cases) {
        badge->apply({.quality = c.quality,
                      .elementId = QStringLiteral("voice-quality"),
                      .semanticsId = QStringLiteral("voice-quality-badge")});
        const AccessibleReading reading = readAccessible(badge);
        // The accessible name puts the word in context while the value is the bare word, the same
        // one the badge draws.
        EXPECT_EQ(reading.name, QStringLiteral("Speech quality: ") + QString::fromLatin1(c.name));
        EXPECT_EQ(reading.value, QString::fromLatin1(c.name));
        EXPECT_EQ(reading.identifier, QStringLiteral("voice-quality-badge"));
        EXPECT_EQ(badge->label()->plainText(), QString::fromLatin1(c.name));
        EXPECT_EQ(badge->label()->textStyle().color, DesignTokens::color(c.text));
    }
    const ui::VisualElementSpec spec = ui::elementTagsOf(badge).first()->spec();
    EXPECT_EQ(spec.role, QStringLiteral("badge"));
    // The tag does not expose its identifier, although the badge's accessible reading above does
    // return it.
    EXPECT_FALSE(spec.exposeSemanticsIdentifier);
}

TEST_F(VoiceViews, CompactBadgeIsExactlyTwentyAndAHalfHigh)
{
    auto* badge = new VoiceQualityBadge({.quality = VoiceQuality::premium, .compact = true}, stage.window());
    stage.show();
    badge->adjustSize();
    // Widget heights are whole pixels, so 20.5 is rounded up to 21.
    EXPECT_EQ(badge->height(), 21);
    // The 18 is the room beside the text: a label 50 wide makes a badge 68 wide.
    EXPECT_EQ(badge->sizeHint().width(), badge->label()->sizeHint().width() + 18);
}

TEST_F(VoiceViews, PreviewLabelSwapsCircleAndBarsWithItsText)
{
    auto* label = new VoicePreviewStateLabel(false, stage.window());
    stage.show();
    // isVisible is true only if the parents are visible too, so the stage has to be shown before
    // this.
    EXPECT_TRUE(label->circle()->isVisible());
    EXPECT_FALSE(label->indicator()->isVisible());
    EXPECT_EQ(label->label()->plainText(), QStringLiteral("Listen"));
    EXPECT_EQ(ui::find(stage.window(), QStringLiteral("voice-preview-circle")), label->circle());
    label->setPlaying(true);
    EXPECT_FALSE(label->circle()->isVisible());
    EXPECT_TRUE(label->indicator()->isVisible());
    EXPECT_EQ(label->indicator()->size(), QSize(13, 12));
    EXPECT_EQ(label->label()->plainText(), QStringLiteral("Playing"));
}

} // namespace
} // namespace kelmora::test
