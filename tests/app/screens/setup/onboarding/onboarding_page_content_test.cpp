/*
 * Checks what an onboarding page shows for a given presentation state: message texts, element ids,
 * the recording body and the voice panel. Most states come from the debug presentations through
 * the fixture; where the failure code matters, the state is put together by hand. Each state goes
 * to a content function together with the texts, and the returned values are compared, so the
 * tests build no page widget themselves. The last test checks the scroll rule for voice rows with
 * numbers alone.
 */
#include "app/channels/contracts/external_capability_failure.h"
#include "app/screens/setup/onboarding/onboarding_debug_presentation.h"
#include "app/screens/setup/onboarding/onboarding_page_content.h"
#include "app/screens/setup/onboarding/onboarding_presentation_mapping.h"
#include "app/screens/setup/onboarding/onboarding_presentation_view.h"
#include "app/screens/setup/onboarding/voice_row_scroll.h"
#include "app/texts/app_localizations.h"
#include "tests/support/component_stage.h"
#include "tests/support/qt_printers.h"
#include "tests/support/shared_english_texts_loaded.h"

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

using Action = OnboardingPresentationAction;
using Kind = OnboardingPresentationKind;

class OnboardingPageContent : public ::testing::Test {
protected:
    // The constructor body runs after stage and texts are initialised but before the test body, so
    // the shared texts are loaded by the time a content function is called.
    OnboardingPageContent() { loadAppSharedEnglishTexts(); }

    OnboardingPresentationState frozen(const char* kind, EnglishDialect dialect = EnglishDialect::us)
    {
        OnboardingPresentationState state = onboardingPresentationStateForDebug({.kindName = kind});
        // Written over the finished state, because the debug builder gives pages outside the voice
        // steps the us dialect even when uk is asked for.
        state.dialect = dialect;
        return state;
    }

    ComponentStage stage;
    // Looked up through the stage's window, so stage must stay declared above: members are
    // initialised in order of declaration.
    std::shared_ptr<const AppLocalizations> texts = AppLocalizations::of(stage.window());
};

TEST_F(OnboardingPageContent, ErrorPagesCarryTheirIdsAndSecondaryActions)
{
    struct Row {
        const char* kind;
        const char* pageKey;
        const char* primaryId;
        // Kept apart from the action, because a page can name an id without offering the button:
        // microphoneDeviceUnavailable has open-sound-input-settings as its id but no secondary
        // action.
        std::optional<QString> secondaryId;
        std::optional<Action> secondary;
    };
    const Row rows[]{
        {"microphonePermissionDenied", "microphone-permission-denied", "open-microphone-settings",
         QStringLiteral("recheck-microphone-permission"), Action::recheckSettings},
        {"microphoneInputBusy", "microphone-input-busy", "retry-check", std::nullopt, std::nullopt},
        {"microphoneDeviceUnavailable", "microphone-device-unavailable", "retry-check",
         QStringLiteral("open-sound-input-settings"), std::nullopt},
        {"microphoneUnknownError", "microphone-error", "retry-check", QStringLiteral("open-sound-input-settings"),
         Action::openSoundInputSettings},
        {"microphoneNoSignal", "microphone-no-signal", "retry-check", QStringLiteral("open-sound-input-settings"),
         Action::openSoundInputSettings},
        {"microphoneTooQuiet", "microphone-too-quiet", "retry-check", QStringLiteral("open-sound-input-settings"),
         Action::openSoundInputSettings},
        {"speechPermissionDenied", "speech-permission-denied", "open-speech-settings",
         QStringLiteral("recheck-speech-permission"), Action::retrySpeech},
        {"speechConfigurationError", "speech-recognition-configuration-error", "retry-check", std::nullopt,
         std::nullopt},
        {"microphoneSuccess", "microphone-success", "mic-check-continue", std::nullopt, std::nullopt},
        {"speechSuccess", "speech-recognition-success", "speech-check-continue", std::nullopt, std::nullopt},
    };
    for (const Row& row : rows) {
        const OnboardingMessageContent content = onboardingMessageContent(frozen(row.kind), *texts);
        EXPECT_EQ(content.pageKey, QString::fromUtf8(row.pageKey)) << row.kind;
        EXPECT_EQ(content.ids.primaryId, QString::fromUtf8(row.primaryId)) << row.kind;
        EXPECT_EQ(content.ids.secondaryId, row.secondaryId) << row.kind;
        EXPECT_EQ(content.secondaryAction, row.secondary) << row.kind;
        // The label follows the action and not the id, so microphoneDeviceUnavailable must come
        // back without one.
        EXPECT_EQ(content.secondaryLabel.has_value(), row.secondary.has_value()) << row.kind;
    }
    // The success page names the next step and the dialect it will use, so the label has to follow
    // state.dialect.
    EXPECT_EQ(onboardingMessageContent(frozen("microphoneSuccess", EnglishDialect::uk), *texts).primaryLabel,
              QStringLiteral("Check speech recognition - English UK"));
}

TEST_F(OnboardingPageContent, TheSpeechConfigurationPageReadsItsFailure)
{
    // Sets the primary action itself, since the debug page for this kind comes with retrySpeech
    // and the two dictation rows need openSpeechLanguageSettings.
    const auto page = [](const char* code, Action action) {
        OnboardingPresentationState state{.kind = Kind::speechConfigurationError, .primaryAction = action};
        state.failure = std::make_exception_ptr(ExternalCapabilityFailure(QString::fromUtf8(code)));
        return state;
    };
    // The code picks the page even within one error domain: 201 leads to the dictation page, 1101
    // to the general retry page. The last column expects a second action just where the primary
    // button opens settings.
    const std::tuple<const char*, Action, const char*, const char*, bool> cases[]{
        {"speech_native_error.kAFAssistantErrorDomain.201", Action::openSpeechLanguageSettings, "Turn on Dictation",
         "open-dictation-settings", true},
        {"speech_recognition_language_configuration_required", Action::openSpeechLanguageSettings,
         "Add English (United States) to Dictation", "open-dictation-settings", true},
        {"speech_native_error.kAFAssistantErrorDomain.1101", Action::retrySpeech, "Speech couldn't be recognized",
         "retry-check", false},
        // Recognition runs on this machine: no input device is a microphone fault, not a connection's.
        {"microphone_device_unavailable", Action::retrySpeech, "The microphone couldn't start", "retry-check", false},
    };
    for (const auto& [code, action, title, primaryId, secondary] : cases) {
        const OnboardingMessageContent content = onboardingMessageContent(page(code, action), *texts);
        EXPECT_EQ(content.title, QString::fromUtf8(title)) << code;
        EXPECT_EQ(content.ids.primaryId, QString::fromUtf8(primaryId)) << code;
        EXPECT_EQ(content.secondaryAction.has_value(), secondary) << code;
    }
}

TEST_F(OnboardingPageContent, WithoutSoundSettingsToOpenTheMicrophonePagesSaySoUnderTheirText)
{
    const QString note = texts->onboardingSoundSettingsUnavailableNote();
    for (const char* kind :
         {"microphoneUnknownError", "microphoneNoSignal", "microphoneTooQuiet", "microphonePermissionDenied"}) {
        OnboardingPresentationState state = frozen(kind);
        const QString body = onboardingMessageContent(state, *texts).body.value_or(QString());
        EXPECT_FALSE(body.contains(note)) << kind;
        state.settingsUnavailable = true;
        // The same state is read before and after the flag is set, so the exact comparison shows
        // that the note is added on a line of its own and the rest of the body stays as it was.
        EXPECT_EQ(onboardingMessageContent(state, *texts).body, body + u'\n' + note) << kind;
    }
    // A page without a settings button has no note to show.
    OnboardingPresentationState busy = frozen("microphoneInputBusy");
    busy.settingsUnavailable = true;
    EXPECT_FALSE(onboardingMessageContent(busy, *texts).body.value_or(QString()).contains(note));
}

TEST_F(OnboardingPageContent, RecordingPagesSayWhatTheMicrophoneHears)
{
    OnboardingPresentationState active = frozen("microphoneActive");
    // Silence keeps the active page and changes only its status; the hint belongs to the quiet
    // page, checked further down.
    active.reading = MicrophoneReading::silent();
    ActiveAudioBodyProps body = onboardingRecordingContent(active, *texts);
    EXPECT_EQ(body.status, QStringLiteral("No sound detected"));
    EXPECT_EQ(body.statusGlyph, CheckGlyph::micStatusNone);
    EXPECT_FALSE(body.hint);
    // Only the reading changes here, so the glyph must come from the reading and not from the page
    // kind.
    active.reading = controlledMicrophoneReading();
    EXPECT_EQ(onboardingRecordingContent(active, *texts).statusGlyph, CheckGlyph::micStatusOk);
    body = onboardingRecordingContent(frozen("microphoneQuiet"), *texts);
    EXPECT_EQ(body.statusGlyph, CheckGlyph::micStatusLow);
    EXPECT_EQ(body.hintKey, QStringLiteral("mic-quiet-hint"));
    body = onboardingRecordingContent(frozen("speechActive"), *texts);
    // The frozen speech page starts its clock at zero, and it carries a phrase where the
    // microphone pages carry a status.
    EXPECT_EQ(body.elapsed, std::chrono::milliseconds(0));
    EXPECT_TRUE(body.phrase);
    EXPECT_FALSE(body.status);
    EXPECT_EQ(body.stopKey, QStringLiteral("speech-check-stop"));
}

TEST_F(OnboardingPageContent, TranscriptsLoseOneFullStopAndTheMismatchLineExplainsNothingHeard)
{
    // Just one full stop is taken from the end, so two become one, and other closing marks stay.
    EXPECT_EQ(displayTranscript(QStringLiteral("I enjoy it..")), QStringLiteral("I enjoy it."));
    EXPECT_EQ(displayTranscript(QStringLiteral("I enjoy it!")), QStringLiteral("I enjoy it!"));
    // Without a failure, the transcript decides: an empty one gives the advice to read again, any
    // other is quoted after "Recognized:".
    EXPECT_EQ(speechMismatchDetail(nullptr, *texts, QString()),
              QStringLiteral("Nothing was heard. Read the sentence again, a little louder."));
    // Markup in a transcript comes through unchanged, neither stripped nor escaped, so whoever
    // displays the line has to treat it as plain text.
    EXPECT_EQ(speechMismatchDetail(nullptr, *texts, QStringLiteral("<b>x</b>")),
              QStringLiteral("Recognized: <b>x</b>"));
    // A recogniser failure outranks the transcript: "heard" doesn't appear in the line.
    EXPECT_EQ(speechMismatchDetail(std::make_exception_ptr(ExternalCapabilityFailure("speech_recognizer_unavailable")),
                                   *texts, QStringLiteral("heard")),
              QStringLiteral("Speech recognition is temporarily unavailable. Try again later."));
}

TEST_F(OnboardingPageContent, OnlyVoicePagesAreWideAndTheMissingPageRoutesItsControls)
{
    // Runs over the whole enum, so a new kind is checked here too: it has a wide threshold exactly
    // when its form is voice.
    for (const Kind kind : enumMembers<Kind>())
        EXPECT_EQ(onboardingWideThreshold(kind).has_value(), onboardingPageForm(kind) == OnboardingPageForm::voice);

    QList<Action> performed;
    OnboardingPresentationViewProps props{.state = frozen("voiceMissing"),
                                          .onBack = [] {},
                                          .actions
                                          = {.performPrimaryAction = [&](Action action) { performed.append(action); }}};
    VoiceSelectionPanelProps panel = onboardingVoicePanelProps(props);
    EXPECT_TRUE(panel.voices.isEmpty());
    EXPECT_FALSE(panel.onCancel);
    // The panel knows nothing of actions; its settings callback has to arrive at
    // performPrimaryAction as openVoiceSettings.
    panel.onOpenSettings();
    EXPECT_EQ(performed, QList<Action>{Action::openVoiceSettings});

    props.state = frozen("voiceSelection");
    props.state.voiceChangeOnly = true;
    props.state.busy = true;
    panel = onboardingVoicePanelProps(props);
    EXPECT_TRUE(panel.onCancel) << "a voice change can be cancelled";
    EXPECT_FALSE(panel.onConfirm) << "nothing is confirmed while busy";
    // Being busy takes away the confirm callback but not the list.
    EXPECT_EQ(panel.voices.size(), 8);
}

TEST(VoiceRowScroll, LeavesAPartlyVisibleRowAndCentresAHiddenOne)
{
    // The viewport is 300 high and a row 60, so a centred row has (300 - 60) / 2 = 120 above it: a
    // top at 300 gives 180, and 340 gives 220. No value means no scrolling, which holds as soon as
    // a part of the row shows. With offset 400, a row at 350 ends at 410 and shows 10 pixels,
    // while one at 340 ends exactly at 400 and counts as hidden.
    const std::tuple<int, int, std::optional<int>> cases[]{
        {0, 100, std::nullopt}, // fully visible
        {0, 290, std::nullopt}, // its top shows at the bottom edge
        {0, 300, 180}, // just below the viewport
        {400, 350, std::nullopt}, // its bottom shows at the top edge
        {400, 340, 220}, // just above
    };
    for (const auto& [offset, rowTop, target] : cases)
        EXPECT_EQ(voiceRowScrollOffset({.offset = offset, .viewportExtent = 300, .rowTop = rowTop, .rowHeight = 60}),
                  target)
            << offset << " " << rowTop;
}

} // namespace
} // namespace kelmora::test
