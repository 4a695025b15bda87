/*
 * Checks the two sources of an onboarding presentation state. The live mapping turns a stage plus
 * the setup session or the voice list into a page kind, a primary action and a busy flag; it is
 * tested with tables whose rows go through it one by one. The debug functions build frozen pages
 * from a kind name or from a launch map, and their tests share a fixture that loads the shared
 * English texts first, since a frozen page can take its transcript from them.
 */
#include "app/channels/contracts/external_capability_failure.h"
#include "app/screens/setup/onboarding/onboarding_debug_presentation.h"
#include "app/screens/setup/onboarding/onboarding_presentation_mapping.h"
#include "app/texts/shared_english_texts.h"
#include "base/errors.h"
#include "tests/support/qt_printers.h"
#include "tests/support/shared_english_texts_loaded.h"

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

using Action = OnboardingPresentationAction;
using Kind = OnboardingPresentationKind;
using Stage = OnboardingStage;
using Status = SpeechInputSetupStatus;

// Wraps a code in the failure type whose codes the mapping tells apart. The result is an
// exception_ptr, because that is how a session state carries its failure.
std::exception_ptr platform(const char* code)
{
    return std::make_exception_ptr(ExternalCapabilityFailure(QString::fromUtf8(code)));
}

MicrophoneReading peakOf(double peak)
{
    // Every sample equals the peak, so the reading is consistent in itself. The round brackets
    // matter: they ask QList for sampleCount equal entries, while braces would make a list of just
    // two values.
    return MicrophoneReading(QList<double>(MicrophoneReading::sampleCount, peak), peak);
}

struct LiveCase {
    const char* name;
    // Needed beside the status, because the same status leads to different pages:
    // microphonePermissionDenied shows the microphone's page in the microphone stage and
    // speechPermissionDenied in the speech stage.
    Stage stage;
    // Carries the whole session state, since Status::failed alone doesn't settle the page. The
    // failure code counts, and for a native speech error the failed operation as well: the same
    // code gives speechIntro after "start" and speechConfigurationError after "stop".
    SpeechInputSetupSessionState setup;
    Kind kind;
    // Not implied by the kind: speechPermissionDenied opens the microphone settings or the speech
    // settings, depending on which permission was refused.
    Action action;
    // Last and with a default, so that rows for a settled page can leave it out.
    bool busy = false;
};

// While a step starts, stops or saves, its page stays: starting keeps the intro page, stopping and
// saving keep the active page, each with its usual action and busy set. A new status needs a row
// of its own here, as the table isn't built from the enum.
TEST(OnboardingPresentationMapping, EveryCheckStatusHasItsPage)
{
    // A failure that carries no platform code. It has to end on the general page of its stage,
    // microphoneUnknownError or speechConfigurationError, and not be taken for a known fault.
    const std::exception_ptr stateError = std::make_exception_ptr(StateError(QStringLiteral("odd")));
    // The peak rows fix the edges of the quiet page. A peak of 0.149 is quiet and 0.15 is already
    // active, so the limit itself counts as loud enough. A peak of 0 and a missing reading are
    // active too: silence isn't treated as a quiet voice.
    const LiveCase cases[]{
        {"idle microphone", Stage::microphone, {}, Kind::microphoneIntro, Action::startMicrophone},
        {"starting microphone",
         Stage::microphone,
         {.status = Status::startingMicrophone},
         Kind::microphoneIntro,
         Action::startMicrophone,
         true},
        {"silent peak is active",
         Stage::microphone,
         {.status = Status::microphoneActive, .reading = peakOf(0)},
         Kind::microphoneActive,
         Action::stopMicrophone},
        {"no reading is active",
         Stage::microphone,
         {.status = Status::microphoneActive},
         Kind::microphoneActive,
         Action::stopMicrophone},
        {"just below the limit is quiet",
         Stage::microphone,
         {.status = Status::microphoneActive, .reading = peakOf(0.149)},
         Kind::microphoneQuiet,
         Action::stopMicrophone},
        {"the limit is active",
         Stage::microphone,
         {.status = Status::microphoneActive, .reading = peakOf(0.15)},
         Kind::microphoneActive,
         Action::stopMicrophone},
        {"stopping is busy",
         Stage::microphone,
         {.status = Status::stopping, .reading = peakOf(0.3)},
         Kind::microphoneActive,
         Action::stopMicrophone,
         true},
        {"saving is busy",
         Stage::microphone,
         {.status = Status::savingMicrophoneConfirmation},
         Kind::microphoneActive,
         Action::stopMicrophone,
         true},
        {"passed",
         Stage::microphone,
         {.status = Status::microphoneConfirmed},
         Kind::microphoneSuccess,
         Action::continueToSpeech},
        {"denied",
         Stage::microphone,
         {.status = Status::microphonePermissionDenied},
         Kind::microphonePermissionDenied,
         Action::openMicrophoneSettings},
        {"no input",
         Stage::microphone,
         {.status = Status::noMicrophoneInput},
         Kind::microphoneNoSignal,
         Action::retryMicrophone},
        {"too quiet",
         Stage::microphone,
         {.status = Status::microphoneTooQuiet},
         Kind::microphoneTooQuiet,
         Action::retryMicrophone},
        {"busy input",
         Stage::microphone,
         {.status = Status::failed, .failure = platform("audio_input_busy")},
         Kind::microphoneInputBusy,
         Action::retryMicrophone},
        {"no device",
         Stage::microphone,
         {.status = Status::failed, .failure = platform("microphone_device_unavailable")},
         Kind::microphoneDeviceUnavailable,
         Action::retryMicrophone},
        {"other failure",
         Stage::microphone,
         {.status = Status::failed, .failure = stateError},
         Kind::microphoneUnknownError,
         Action::retryMicrophone},

        {"idle speech", Stage::speechRecognition, {}, Kind::speechIntro, Action::startSpeech},
        {"starting speech",
         Stage::speechRecognition,
         {.status = Status::startingSpeechRecognition},
         Kind::speechIntro,
         Action::startSpeech,
         true},
        {"recognising",
         Stage::speechRecognition,
         {.status = Status::speechRecognitionActive},
         Kind::speechActive,
         Action::stopSpeech},
        {"saving the speech pass",
         Stage::speechRecognition,
         {.status = Status::savingSpeechRecognitionConfirmation},
         Kind::speechActive,
         Action::stopSpeech,
         true},
        {"speech passed",
         Stage::speechRecognition,
         {.status = Status::completed},
         Kind::speechSuccess,
         Action::continueToVoices},
        {"empty",
         Stage::speechRecognition,
         {.status = Status::speechRecognitionEmpty},
         Kind::speechMismatch,
         Action::retrySpeech},
        {"mismatch",
         Stage::speechRecognition,
         {.status = Status::speechRecognitionMismatch},
         Kind::speechMismatch,
         Action::retrySpeech},
        {"microphone denied in the speech test",
         Stage::speechRecognition,
         {.status = Status::microphonePermissionDenied},
         Kind::speechPermissionDenied,
         Action::openMicrophoneSettings},
        {"recognition denied",
         Stage::speechRecognition,
         {.status = Status::speechRecognitionPermissionDenied},
         Kind::speechPermissionDenied,
         Action::openSpeechSettings},
        {"native unknown at start",
         Stage::speechRecognition,
         {.status = Status::failed,
          .failure = platform("speech_native_error.kLSRErrorDomain.999"),
          .failedOperation = QStringLiteral("start")},
         Kind::speechIntro,
         Action::startSpeech},
        {"native unknown at stop",
         Stage::speechRecognition,
         {.status = Status::failed,
          .failure = platform("speech_native_error.kLSRErrorDomain.999"),
          .failedOperation = QStringLiteral("stop")},
         Kind::speechConfigurationError,
         Action::retrySpeech},
        {"recogniser unavailable",
         Stage::speechRecognition,
         {.status = Status::failed, .failure = platform("speech_recognizer_unavailable")},
         Kind::speechMismatch,
         Action::retrySpeech},
        {"dictation language missing",
         Stage::speechRecognition,
         {.status = Status::failed, .failure = platform("speech_recognition_language_configuration_required")},
         Kind::speechConfigurationError,
         Action::openSpeechLanguageSettings},
        {"not a platform failure",
         Stage::speechRecognition,
         {.status = Status::failed, .failure = stateError},
         Kind::speechConfigurationError,
         Action::retrySpeech},
    };
    for (const LiveCase& row : cases) {
        const OnboardingPresentationState page
            = liveOnboardingPresentation({.stage = row.stage, .dialect = EnglishDialect::uk, .setup = row.setup});
        EXPECT_EQ(page.kind, row.kind) << row.name;
        EXPECT_EQ(page.primaryAction, row.action) << row.name;
        EXPECT_EQ(page.busy, row.busy) << row.name;
        EXPECT_EQ(page.stage, row.stage) << row.name;
        // The live mapping passes the dialect through in both stages, unlike the debug builder,
        // which keeps uk for voice pages only.
        EXPECT_EQ(page.dialect, EnglishDialect::uk) << row.name;
    }
}

TEST(OnboardingPresentationMapping, PagesCarryTheirReadingsAndTranscripts)
{
    // During recognition the transcript, the elapsed time and the reading are taken from the
    // snapshot; setup.reading is left unset here.
    const OnboardingPresentationState active = liveOnboardingPresentation(
        {.stage = Stage::speechRecognition,
         .setup = {.status = Status::speechRecognitionActive,
                   .snapshot = SpeechRecognitionSnapshot{.transcript = QStringLiteral("I enjoy"),
                                                         .elapsed = std::chrono::milliseconds(4200),
                                                         .reading = peakOf(0.4)}}});
    EXPECT_EQ(active.transcript, QStringLiteral("I enjoy"));
    EXPECT_EQ(active.elapsed, std::chrono::milliseconds(4200));
    EXPECT_EQ(active.reading, peakOf(0.4));

    // Once recognition has ended, the transcript comes from the result instead of a snapshot, and
    // its markup is kept as it is.
    const OnboardingPresentationState mismatch = liveOnboardingPresentation(
        {.stage = Stage::speechRecognition,
         .setup = {.status = Status::speechRecognitionMismatch,
                   .result = SpeechRecognitionResult{.transcript = QStringLiteral("<b>x</b>")}}});
    EXPECT_EQ(mismatch.transcript, QStringLiteral("<b>x</b>"));

    // The freeze flag outranks the session: microphoneConfirmed would give the success page, yet
    // the quiet page appears, with the controlled reading in place of a measured one.
    const OnboardingPresentationState frozen = liveOnboardingPresentation(
        {.stage = Stage::microphone, .setup = {.status = Status::microphoneConfirmed}, .frozenQuietMicrophone = true});
    EXPECT_EQ(frozen.kind, Kind::microphoneQuiet);
    EXPECT_EQ(frozen.reading, controlledMicrophoneReading());
}

TEST(OnboardingPresentationMapping, VoiceStepsShowTheListLoadingOrTheMissingPage)
{
    const SystemVoice basic{.id = "v-basic", .name = "Nicky", .locale = "en-US", .quality = VoiceQuality::basic};
    VoiceSelectionState listed;
    // Has to be cleared by hand, because a new VoiceSelectionState counts as loading; the
    // "loading" row below relies on that default.
    listed.loading = false;
    listed.voices = {basic};
    listed.selected = basic;
    // Consent is tied to a voice id. It matches the selected basic voice here, which is what makes
    // basicConsent true further down.
    listed.consentedVoiceId = basic.id;
    VoiceSelectionState empty;
    empty.loading = false;
    // Copied from the empty state, so the failure comes with no voices and with loading already
    // finished.
    VoiceSelectionState failed = empty;
    failed.error = platform("voice_catalog_unavailable");

    // An empty list and a failed one lead to the same page and action. While loading, the
    // selection page is shown as busy instead, so the missing page doesn't appear before the list
    // is known.
    const std::tuple<const char*, VoiceSelectionState, Kind, Action, bool, bool> cases[]{
        {"loading", VoiceSelectionState{}, Kind::voiceSelection, Action::selectVoice, true, true},
        {"listed", listed, Kind::voiceSelection, Action::selectVoice, false, true},
        {"empty", empty, Kind::voiceMissing, Action::openVoiceSettings, false, false},
        {"failed", failed, Kind::voiceMissing, Action::openVoiceSettings, false, false},
    };
    for (const auto& [name, voices, kind, action, busy, changeOnly] : cases) {
        const OnboardingPresentationState page
            = liveOnboardingPresentation({.stage = Stage::maleVoice, .voiceChangeOnly = true, .voiceState = voices});
        EXPECT_EQ(page.kind, kind) << name;
        EXPECT_EQ(page.primaryAction, action) << name;
        EXPECT_EQ(page.busy, busy) << name;
        EXPECT_EQ(page.voiceChangeOnly, changeOnly) << name << ": the missing page is never voice-change-only";
        // No gender is passed in; it follows from the stage.
        EXPECT_EQ(page.gender, TutorVoiceGender::male) << name;
    }
    const OnboardingPresentationState page
        = liveOnboardingPresentation({.stage = Stage::femaleVoice, .voiceState = listed});
    EXPECT_EQ(page.selectedVoiceId, QStringLiteral("v-basic"));
    EXPECT_TRUE(page.basicConsent);
    EXPECT_TRUE(page.fallbackVoices.isEmpty());
    // The failed list shows the same page as the empty one, but the state must still hand on its
    // failure.
    EXPECT_TRUE(liveOnboardingPresentation({.stage = Stage::femaleVoice, .voiceState = failed}).failure);
    // The summary stage has no live page, so callers must not ask for one: the mapping throws
    // instead of returning a default.
    EXPECT_THROW(liveOnboardingPresentation({.stage = Stage::summary}), StateError);
}

class OnboardingDebugPresentation : public ::testing::Test {
protected:
    OnboardingDebugPresentation() { loadAppSharedEnglishTexts(); }

    // Keeps the order of the voices, so comparing the ids checks the order of a list as well as
    // its members.
    static QStringList idsOf(const QList<SystemVoice>& voices)
    {
        QStringList ids;
        for (const SystemVoice& voice : voices)
            ids.append(voice.id);
        return ids;
    }
};

TEST_F(OnboardingDebugPresentation, EveryKindHasAFrozenPageOnItsStage)
{
    for (const OnboardingPresentationKind kind : enumMembers<OnboardingPresentationKind>()) {
        // Asks for uk and a male voice on every kind, to show which pages take these wishes up.
        const OnboardingPresentationState page = onboardingPresentationStateForDebug(
            {.kindName = memberName(kind), .dialect = EnglishDialect::uk, .gender = TutorVoiceGender::male});
        EXPECT_EQ(page.kind, kind);
        const QString name = memberName(kind);
        // The expected stage is read from the start of the member name, so a new kind has to
        // follow this naming or the test fails. Names that match none of the three prefixes belong
        // to the summary stage.
        const Stage stage = name.startsWith(u"microphone") ? Stage::microphone
            : name.startsWith(u"speech")                   ? Stage::speechRecognition
            : name.startsWith(u"voice")                    ? Stage::maleVoice
                                                           : Stage::summary;
        EXPECT_EQ(page.stage, stage) << name.toStdString();
        // Only voice pages keep the uk that was asked for; the other frozen pages stay on us.
        EXPECT_EQ(page.dialect, stage == Stage::maleVoice ? EnglishDialect::uk : EnglishDialect::us)
            << name.toStdString();
        EXPECT_FALSE(page.busy);
    }
    EXPECT_EQ(onboardingPresentationStateForDebug({.kindName = "speechPermissionDenied"}).primaryAction,
              Action::openSpeechSettings);
    EXPECT_EQ(onboardingPresentationStateForDebug({.kindName = "speechConfigurationError"}).primaryAction,
              Action::retrySpeech);
    // A name that is no member of the enum throws instead of falling back to some page.
    EXPECT_THROW(onboardingPresentationStateForDebug({.kindName = "Summary"}), ArgumentError);
}

TEST_F(OnboardingDebugPresentation, FrozenVoicePagesUseTheFixedListsAndInventories)
{
    const OnboardingPresentationState male
        = onboardingPresentationStateForDebug({.kindName = "voiceSelection", .gender = TutorVoiceGender::male});
    EXPECT_EQ(
        idsOf(male.voices),
        (QStringList{"male-evan", "male-alex", "male-fred", "male-tom", "male-aaron", "male-nathan", "male-ralph"}));
    // The plain selection page starts without a choice, whereas the sample error page below has
    // one.
    EXPECT_FALSE(male.selectedVoiceId);
    EXPECT_EQ(onboardingPresentationStateForDebug({.kindName = "voiceSamplePlaying"}).previewingVoiceId,
              QStringLiteral("female-samantha"));
    EXPECT_EQ(onboardingPresentationStateForDebug({.kindName = "voiceSampleError"}).selectedVoiceId,
              QStringLiteral("female-ava"));
    EXPECT_EQ(idsOf(onboardingPresentationStateForDebug({.kindName = "voiceMissing"}).fallbackVoices),
              QStringList{"uk-f-kate"});
    // Fallback voices are offered unless the request forbids them; the page stays voiceMissing in
    // both cases, only its list is emptied.
    EXPECT_TRUE(onboardingPresentationStateForDebug({.kindName = "voiceMissing", .fallbackAllowed = false})
                    .fallbackVoices.isEmpty());

    // Every better female voice in the qualities it comes in: the flite voice.
    const QList<SystemVoice> better = controlledVoiceInventory(QStringLiteral("all-better-installed"));
    // Stops here on a wrong size, as the lines below index the second voice.
    ASSERT_EQ(better.size(), 2);
    EXPECT_EQ(better[1].quality, VoiceQuality::enhanced);
    EXPECT_EQ(better[1].name, QStringLiteral("Sally"));
    EXPECT_EQ(better[1].id, QStringLiteral("known-en-US-Sally-enhanced"));
    EXPECT_EQ(controlledVoiceInventory(QStringLiteral("premium-installed")).size(), 9);
    // A try block instead of EXPECT_THROW, because the argument name and the message are checked
    // too. ADD_FAILURE covers the case that nothing is thrown.
    try {
        controlledVoiceInventory(QStringLiteral("everything"));
        ADD_FAILURE() << "an unknown inventory was accepted";
    } catch (const ArgumentError& error) {
        EXPECT_EQ(error.argumentName(), QStringLiteral("name"));
        EXPECT_EQ(error.message(), QStringLiteral("is not a controlled voice inventory"));
    }
}

TEST_F(OnboardingDebugPresentation, TheLaunchDebugMapIsReadByItsKeys)
{
    // No request comes from a map without the presentation key, nor from one where its value isn't
    // a text, such as 3.
    EXPECT_FALSE(onboardingDebugPresentationRequest(json::Json::object(), false));
    EXPECT_FALSE(onboardingDebugPresentationRequest(json::Json{{"OnboardingScreen.presentation", 3}}, false));
    // The call's second argument, true, is what sets voiceChangeOnly: the map has no key for it.
    // Values of the wrong type don't spoil the request; they are dropped one by one and the other
    // keys still count.
    const auto request
        = onboardingDebugPresentationRequest(json::Json{{"OnboardingScreen.presentation", "speechMismatch"},
                                                        {"OnboardingScreen.voiceGender", "male"},
                                                        {"OnboardingScreen.voiceDialect", "uk"},
                                                        {"OnboardingScreen.basicConsent", "true"},
                                                        {"OnboardingScreen.speechTranscript", 7},
                                                        {"OnboardingScreen.voiceFallbackAvailability", "none"}},
                                             true);
    // The request is optional and is read through the pointer operator below, so the test must
    // stop if it is missing.
    ASSERT_TRUE(request);
    EXPECT_EQ(request->gender, TutorVoiceGender::male);
    EXPECT_EQ(request->dialect, EnglishDialect::uk);
    EXPECT_FALSE(request->basicConsent) << "only the boolean true consents";
    EXPECT_FALSE(request->speechTranscript) << "a transcript that is not a text is ignored";
    EXPECT_FALSE(request->fallbackAllowed);
    EXPECT_TRUE(request->voiceChangeOnly);
    // With the number 7 ignored, the page falls back to the shared sample transcript, which is why
    // the fixture has to load the texts first.
    EXPECT_EQ(onboardingPresentationStateForDebug(*request).transcript,
              sharedText(SharedText::speechRecognitionMismatchSample));
    // The quiet freeze has a key of its own, read apart from the presentation request, and of the
    // two values tried only "quiet" turns it on.
    EXPECT_TRUE(freezesQuietMicrophone(json::Json{{"OnboardingScreen._microphonePresentation", "quiet"}}));
    EXPECT_FALSE(freezesQuietMicrophone(json::Json{{"OnboardingScreen._microphonePresentation", "loud"}}));
}

} // namespace
} // namespace kelmora::test
