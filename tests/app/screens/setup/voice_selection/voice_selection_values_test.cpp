/*
 * Checks the plain values behind the voice selection step without building a widget: column sizes
 * worked out from a width, ids for the voice rows, and the view state of the panel. The panel
 * tests fill a props value, pass it to voiceSelectionPanelView with a session value and an
 * optional override, and read the result. Case tables hold the boundary widths and the
 * combinations of selection and consent.
 */
#include "app/screens/setup/voice_selection/voice_one_column_geometry.h"
#include "app/screens/setup/voice_selection/voice_option_ids.h"
#include "app/screens/setup/voice_selection/voice_selection_panel_props.h"
#include "app/screens/setup/voice_selection/voice_two_column_geometry.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

// Builds every voice as male and, unless told otherwise, as en-GB, so a female or US id expected
// below has to come from the arguments of the id function and not from the voice.
SystemVoice voice(const char* id, const char* name, VoiceQuality quality, const char* locale = "en-GB")
{
    return {QString::fromUtf8(id), QString::fromUtf8(name), QString::fromUtf8(locale), TutorVoiceGender::male, quality};
}

TEST(VoiceTwoColumnGeometry, PaddingsFollowTheFullWidthNotTheCappedOne)
{
    struct Case {
        double width;
        VoiceTwoColumnGeometry expected;
    };
    // At 1440, 4 % would be 57.6 and 3 % 43.2, so the caps 52 and 40 apply and 1180 - 3 * 52 - 560
    // leaves 464. At 1280 the share must be taken from 1280: 4 % of the capped 1180 would give
    // 47.2 instead of 51.2.
    const Case cases[] = {
        {1440, {1180, 52, 52, 40, 36, 464, 560}},
        // 4 % of 1280 is 51.2, 3 % is 38.4: below their caps.
        {1280, {1180, 51.2, 51.2, 38.4, 36, 1180 - 2 * 51.2 - 51.2 - 560, 560}},
        {1800, {1180, 52, 52, 40, 36, 464, 560}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VoiceTwoColumnGeometry::resolve(c.width), c.expected) << c.width;
}

TEST(VoiceTwoColumnGeometry, TwoColumnsFromExactly1280)
{
    EXPECT_TRUE(VoiceTwoColumnGeometry::fits(1280));
    EXPECT_FALSE(VoiceTwoColumnGeometry::fits(1279.9));
}

TEST(VoiceOneColumnGeometry, TheListKeeps560WhereTheSidesLeaveIt)
{
    struct Case {
        int width;
        VoiceOneColumnGeometry expected;
    };
    // The list gets min(560, width - 2 * side), never below zero: 703 - 144 gives 559, and 20 - 32
    // would be negative. From 600 to 599 the side drops from 72 to 16, so the list grows from 456
    // back to 560.
    const Case cases[] = {
        {1279, {72, 560}},
        {1024, {72, 560}},
        {704, {72, 560}},
        {703, {72, 559}},
        {600, {72, 456}},
        // A phone's width: the sides come in.
        {599, {16, 560}},
        {360, {16, 328}},
        {20, {16, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VoiceOneColumnGeometry::resolve(c.width), c.expected) << c.width;
}

TEST(VoiceOptionIds, QualityIsAddedOnlyToSharedDisplayNames)
{
    // The first two count as one display name because the quality in brackets is left out of the
    // comparison. Kate's suffix, in capitals and with a space after it, has to be dropped as well.
    const SystemVoice basicDaniel = voice("d1", "Daniel", VoiceQuality::basic);
    const SystemVoice enhancedDaniel = voice("d2", "Daniel (Enhanced)", VoiceQuality::enhanced);
    const SystemVoice premiumKate = voice("k", "Kate (PREMIUM) ", VoiceQuality::premium);
    const QSet<QString> duplicates = duplicateVoiceDisplayNames({basicDaniel, enhancedDaniel, premiumKate});
    EXPECT_EQ(duplicates, QSet<QString>{QStringLiteral("daniel")});

    struct Case {
        SystemVoice voice;
        QSet<QString> duplicates;
        const char* id;
    };
    // The last row repeats the enhanced voice with an empty set and its id loses "-enhanced", so
    // the suffix depends on the set passed in and not on the quality alone. The basic voice gets
    // no suffix even though its name is shared.
    const Case cases[] = {
        {basicDaniel, duplicates, "voice-option-uk-m-daniel"},
        {enhancedDaniel, duplicates, "voice-option-uk-m-daniel-enhanced"},
        {premiumKate, duplicates, "voice-option-uk-m-kate"},
        {enhancedDaniel, {}, "voice-option-uk-m-daniel"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(voiceRowOptionId(EnglishDialect::uk, TutorVoiceGender::male, c.voice, c.duplicates),
                  QString::fromUtf8(c.id));
    }
    // The flag asks for the quality directly, without a set of duplicates.
    EXPECT_EQ(voiceOptionId(EnglishDialect::us, true, TutorVoiceGender::female, premiumKate),
              QStringLiteral("voice-option-us-f-kate-premium"));
}

TEST(VoiceSelectionPanelView, SelectionAndConfirmFollowTheSelectableVoices)
{
    const SystemVoice basic = voice("b", "Fred", VoiceQuality::basic);
    const SystemVoice enhanced = voice("e", "Oliver", VoiceQuality::enhanced);
    const SystemVoice fallback = voice("f", "Lee", VoiceQuality::premium, "en-AU");
    struct Case {
        const char* name;
        QList<SystemVoice> voices;
        QList<SystemVoice> fallbacks;
        std::optional<QString> selected;
        bool consent;
        bool hasSelected;
        bool basicSelected;
        bool confirmEnabled;
    };
    // The four flags are consent, hasSelected, basicSelected and confirmEnabled. Consent decides
    // for the basic voice alone: "b" needs it before confirm is enabled, "e" does not. In the
    // second row it is given, but no voice has the id "gone", so confirm stays off.
    const Case cases[] = {
        {"nothing selected", {basic, enhanced}, {}, std::nullopt, false, false, false, false},
        {"a vanished id selects nothing", {basic, enhanced}, {}, QStringLiteral("gone"), true, false, false, false},
        {"basic without consent", {basic, enhanced}, {}, QStringLiteral("b"), false, true, true, false},
        {"basic with consent", {basic, enhanced}, {}, QStringLiteral("b"), true, true, true, true},
        {"enhanced needs no consent", {basic, enhanced}, {}, QStringLiteral("e"), false, true, false, true},
        {"a fallback can be selected", {}, {fallback}, QStringLiteral("f"), false, true, false, true},
    };
    for (const Case& c : cases) {
        VoiceSelectionPanelProps props;
        props.voices = c.voices;
        props.fallbackVoices = c.fallbacks;
        props.selectedVoiceId = c.selected;
        props.basicConsentGiven = c.consent;
        const VoiceSelectionPanelView view = voiceSelectionPanelView(props, {}, std::nullopt);
        EXPECT_EQ(view.selectedVoice.has_value(), c.hasSelected) << c.name;
        EXPECT_EQ(view.basicSelected, c.basicSelected) << c.name;
        EXPECT_EQ(view.confirmEnabled, c.confirmEnabled) << c.name;
        EXPECT_TRUE(view.hasSelectableVoice) << c.name;
    }
}

TEST(VoiceSelectionPanelView, HowToDefaultsOpenOnlyWithoutOwnVoicesAndTheOverrideWins)
{
    VoiceSelectionPanelProps withVoices;
    withVoices.voices = {voice("e", "Oliver", VoiceQuality::enhanced)};
    VoiceSelectionPanelProps onlyFallbacks;
    // Both props carry the same voice, so the different default comes from the list it stands in.
    onlyFallbacks.fallbackVoices = withVoices.voices;
    EXPECT_FALSE(voiceSelectionPanelView(withVoices, {}, std::nullopt).downloadExpanded);
    EXPECT_TRUE(voiceSelectionPanelView(onlyFallbacks, {}, std::nullopt).downloadExpanded);
    EXPECT_TRUE(voiceSelectionPanelView(withVoices, {}, true).downloadExpanded);
    EXPECT_FALSE(voiceSelectionPanelView(onlyFallbacks, {}, false).downloadExpanded);

    const VoiceSelectionPanelView empty = voiceSelectionPanelView({}, {}, std::nullopt);
    EXPECT_FALSE(empty.hasActions);
    VoiceSelectionPanelProps cancellable;
    // A callable that does nothing is enough, since hasActions depends on the callback being set.
    cancellable.onCancel = [] {};
    EXPECT_TRUE(voiceSelectionPanelView(cancellable, {}, std::nullopt).hasActions);
}

TEST(VoiceSelectionPanelView, AnImposedPreviewingVoiceWinsOverTheSession)
{
    VoiceSelectionPanelProps props;
    EXPECT_EQ(
        voiceSelectionPanelView(props, {.previewingVoiceId = QStringLiteral("a")}, std::nullopt).previewingVoiceId,
        QStringLiteral("a"));
    props.previewingVoiceId = QStringLiteral("b");
    EXPECT_EQ(
        voiceSelectionPanelView(props, {.previewingVoiceId = QStringLiteral("a")}, std::nullopt).previewingVoiceId,
        QStringLiteral("b"));
    // The session passed here is empty, so the error can come from the props alone.
    props.sampleErrorShown = true;
    EXPECT_TRUE(voiceSelectionPanelView(props, {}, std::nullopt).previewError);
}

} // namespace
} // namespace kelmora::test
