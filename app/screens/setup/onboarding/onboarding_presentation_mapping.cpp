/*
 * Decides which onboarding page is shown for the current stage and setup session, and which
 * primary action it offers. liveOnboardingPresentation picks a mapper by stage; each mapper starts
 * from page() and adds only the fields its kind needs. Failed speech checks take a further step
 * through speechFailurePage. The result depends on the inputs alone, and nothing is stored or
 * started here. The failure helpers at the end are also used to build the page texts, so page and
 * wording rest on the same classification.
 */
#include "app/screens/setup/onboarding/onboarding_presentation_mapping.h"

#include "app/channels/contracts/capability_failure_code.h"
#include "base/errors.h"

namespace kelmora {
namespace {

using Kind = OnboardingPresentationKind;
using Action = OnboardingPresentationAction;
using Status = SpeechInputSetupStatus;

// An exclusive upper limit for a quiet peak: 0.149 is quiet, 0.15 is not. A peak of 0 is left out
// by the test that uses it.
constexpr double quietPeakLimit = 0.15;

// The common start of each page. Failure, reading, transcript and busy keep their defaults, so a
// mapper must set what its page needs. The flag for unavailable settings is always carried along
// because the message texts add a note from it.
OnboardingPresentationState page(const LiveOnboardingPageInputs& inputs, Kind kind, Action action)
{
    return OnboardingPresentationState{.kind = kind,
                                       .stage = inputs.stage,
                                       .dialect = inputs.dialect,
                                       .primaryAction = action,
                                       .settingsUnavailable = inputs.settingsUnavailable};
}

OnboardingPresentationState microphonePage(const LiveOnboardingPageInputs& inputs)
{
    const SpeechInputSetupSessionState& setup = inputs.setup;
    // Checked before the status, so a frozen page stays the same whatever the session does.
    if (inputs.frozenQuietMicrophone) {
        OnboardingPresentationState quiet = page(inputs, Kind::microphoneQuiet, Action::stopMicrophone);
        quiet.reading = controlledMicrophoneReading();
        return quiet;
    }
    switch (setup.status) {
    case Status::microphonePermissionDenied:
        return page(inputs, Kind::microphonePermissionDenied, Action::openMicrophoneSettings);
    case Status::noMicrophoneInput: {
        OnboardingPresentationState result = page(inputs, Kind::microphoneNoSignal, Action::retryMicrophone);
        result.reading = setup.reading;
        return result;
    }
    case Status::microphoneTooQuiet: {
        OnboardingPresentationState result = page(inputs, Kind::microphoneTooQuiet, Action::retryMicrophone);
        result.reading = setup.reading;
        return result;
    }
    // Only two codes have a page of their own; any other failure becomes the unknown error. All
    // three offer a retry and keep the failure.
    case Status::failed: {
        const Kind kind = isPlatformError(setup.failure, u"audio_input_busy")  ? Kind::microphoneInputBusy
            : isPlatformError(setup.failure, u"microphone_device_unavailable") ? Kind::microphoneDeviceUnavailable
                                                                               : Kind::microphoneUnknownError;
        OnboardingPresentationState result = page(inputs, kind, Action::retryMicrophone);
        result.failure = setup.failure;
        return result;
    }
    case Status::microphoneConfirmed: {
        OnboardingPresentationState result = page(inputs, Kind::microphoneSuccess, Action::continueToSpeech);
        result.reading = setup.reading;
        return result;
    }
    // Stopping and saving keep the recording page on screen, marked busy, so it does not jump away
    // before the result is known.
    case Status::microphoneActive:
    case Status::stopping:
    case Status::savingMicrophoneConfirmation: {
        const MicrophoneReading reading = setup.reading.value_or(MicrophoneReading::silent());
        // A peak of 0 means no signal rather than a quiet one, so it stays with the active kind,
        // whose text then reports the missing signal. Peaks of 0, 0.1 and 0.15 thus give active,
        // quiet and active.
        const bool quiet = reading.peak() != 0 && reading.peak() < quietPeakLimit;
        OnboardingPresentationState result
            = page(inputs, quiet ? Kind::microphoneQuiet : Kind::microphoneActive, Action::stopMicrophone);
        result.reading = reading;
        result.busy = setup.status != Status::microphoneActive;
        return result;
    }
    // Idle, starting and any status that belongs to the speech check show the intro; only starting
    // marks it busy.
    default: {
        OnboardingPresentationState intro = page(inputs, Kind::microphoneIntro, Action::startMicrophone);
        intro.busy = setup.status == Status::startingMicrophone;
        return intro;
    }
    }
}

// The tests run from the mildest outcome to the most severe, and the first match wins: back to the
// intro, then the mismatch page, then the configuration error.
OnboardingPresentationState speechFailurePage(const LiveOnboardingPageInputs& inputs)
{
    const std::exception_ptr& failure = inputs.setup.failure;
    const SpeechRecognitionFailure classified = onboardingSpeechFailure(failure);
    const std::optional<QString> code = capabilityFailureCode(failure);
    // The classification is always made as if the failure came from "start", so the operation that
    // really failed has to be checked here. An unknown native error from another operation goes on
    // to the error page.
    const bool nativeUnknownAtStart = code && code->startsWith(u"speech_native_error.")
        && classified.kind == SpeechRecognitionFailureKind::unknown
        && inputs.setup.failedOperation == QStringLiteral("start");
    // The failure is dropped on purpose of the page: the user sees the plain intro and can start
    // again.
    if (classified.kind == SpeechRecognitionFailureKind::transient || nativeUnknownAtStart)
        return page(inputs, Kind::speechIntro, Action::startSpeech);
    if (classified.kind == SpeechRecognitionFailureKind::noSpeech
        || isPlatformError(failure, u"speech_recognizer_unavailable")) {
        // The failure goes along so that speechMismatchDetail can tell an unavailable recogniser
        // from silence.
        OnboardingPresentationState mismatch = page(inputs, Kind::speechMismatch, Action::retrySpeech);
        mismatch.failure = failure;
        return mismatch;
    }
    // This choice also shapes the page text. speechConfigurationContent shows the dictation
    // settings form for any action but retrySpeech, so a missing language leads to
    // "open-dictation-settings" and other failures to "retry-check".
    const bool needsDictationLanguage = classified.kind == SpeechRecognitionFailureKind::configuration
        || isPlatformError(failure, u"speech_recognition_language_configuration_required");
    OnboardingPresentationState error
        = page(inputs, Kind::speechConfigurationError,
               needsDictationLanguage ? Action::openSpeechLanguageSettings : Action::retrySpeech);
    error.failure = failure;
    return error;
}

OnboardingPresentationState speechPage(const LiveOnboardingPageInputs& inputs)
{
    const SpeechInputSetupSessionState& setup = inputs.setup;
    // Empty when there is no result yet, so the mismatch and success pages can use it without a
    // further test.
    const QString resultTranscript = setup.result ? setup.result->transcript : QString();
    switch (setup.status) {
    // Both refusals share one kind. Only the action says which permission is missing, and the
    // message page picks its button id from it.
    case Status::microphonePermissionDenied:
        return page(inputs, Kind::speechPermissionDenied, Action::openMicrophoneSettings);
    case Status::speechRecognitionPermissionDenied:
        return page(inputs, Kind::speechPermissionDenied, Action::openSpeechSettings);
    case Status::failed:
        return speechFailurePage(inputs);
    // Carries neither transcript nor failure, which leaves the detail line with its text for no
    // utterance.
    case Status::speechRecognitionEmpty:
        return page(inputs, Kind::speechMismatch, Action::retrySpeech);
    case Status::speechRecognitionMismatch: {
        OnboardingPresentationState mismatch = page(inputs, Kind::speechMismatch, Action::retrySpeech);
        mismatch.transcript = resultTranscript;
        return mismatch;
    }
    case Status::completed: {
        OnboardingPresentationState success = page(inputs, Kind::speechSuccess, Action::continueToVoices);
        success.transcript = resultTranscript;
        return success;
    }
    case Status::speechRecognitionActive:
    case Status::stopping:
    case Status::savingSpeechRecognitionConfirmation: {
        OnboardingPresentationState active = page(inputs, Kind::speechActive, Action::stopSpeech);
        // Without a snapshot the meter is silent and the elapsed time stays unset, which the
        // recording content shows as zero.
        active.reading = setup.snapshot ? setup.snapshot->reading : MicrophoneReading::silent();
        if (setup.snapshot) {
            active.elapsed = setup.snapshot->elapsed;
            active.transcript = setup.snapshot->transcript;
        }
        active.busy = setup.status != Status::speechRecognitionActive;
        return active;
    }
    default: {
        OnboardingPresentationState intro = page(inputs, Kind::speechIntro, Action::startSpeech);
        intro.busy = setup.status == Status::startingSpeechRecognition;
        return intro;
    }
    }
}

// Starts as the page for missing voices and turns into the selection only if there is something to
// select. An error wins over loading, and loading wins over a list that is already there.
OnboardingPresentationState voicePage(const LiveOnboardingPageInputs& inputs)
{
    const VoiceSelectionState& voices = inputs.voiceState;
    const TutorVoiceGender gender
        = inputs.stage == OnboardingStage::maleVoice ? TutorVoiceGender::male : TutorVoiceGender::female;
    OnboardingPresentationState result = page(inputs, Kind::voiceMissing, Action::openVoiceSettings);
    result.gender = gender;
    if (voices.error) {
        result.failure = voices.error;
        return result;
    }
    // The voices are not passed on while loading, so the busy page has no entries to choose from.
    if (voices.loading) {
        result.kind = Kind::voiceSelection;
        result.primaryAction = Action::selectVoice;
        result.busy = true;
        result.voiceChangeOnly = inputs.voiceChangeOnly;
        return result;
    }
    // An empty list without an error falls through and keeps voiceMissing with its way to the
    // voice settings. A selection is optional; without one the id stays unset.
    if (!voices.voices.isEmpty()) {
        result.kind = Kind::voiceSelection;
        result.primaryAction = Action::selectVoice;
        result.voices = voices.voices;
        if (voices.selected)
            result.selectedVoiceId = voices.selected->id;
        result.basicConsent = voices.basicConsentGiven();
        result.voiceChangeOnly = inputs.voiceChangeOnly;
    }
    return result;
}

OnboardingPresentationState summaryPage(const LiveOnboardingPageInputs& inputs)
{
    // The summary stage must not be entered before both voices are saved. Failing here keeps a
    // half-filled summary off the screen.
    if (!inputs.femaleVoice || !inputs.maleVoice)
        throw StateError(QStringLiteral("The summary needs both saved voices."));
    OnboardingPresentationState summary = page(inputs, Kind::summary, Action::finish);
    summary.femaleVoice = inputs.femaleVoice;
    summary.maleVoice = inputs.maleVoice;
    return summary;
}

} // namespace

OnboardingPresentationState liveOnboardingPresentation(const LiveOnboardingPageInputs& inputs)
{
    switch (inputs.stage) {
    case OnboardingStage::microphone:
        return microphonePage(inputs);
    case OnboardingStage::speechRecognition:
        return speechPage(inputs);
    case OnboardingStage::femaleVoice:
    case OnboardingStage::maleVoice:
        return voicePage(inputs);
    case OnboardingStage::summary:
        return summaryPage(inputs);
    }
    // Reached only by a stage value that has no case above.
    throw StateError(QStringLiteral("The onboarding stage is unknown."));
}

// Compares the whole code. A failure without a capability code gives false, since an empty
// optional never equals a value.
bool isPlatformError(std::exception_ptr failure, QStringView code)
{
    return capabilityFailureCode(std::move(failure)) == code;
}

// A failure without a code keeps the default classification and only gets its stage.
SpeechRecognitionFailure onboardingSpeechFailure(std::exception_ptr failure)
{
    if (const std::optional<QString> code = capabilityFailureCode(std::move(failure)))
        return SpeechRecognitionFailure::fromNativeCode(*code, QStringLiteral("start"));
    return SpeechRecognitionFailure{.stage = QStringLiteral("start")};
}

MicrophoneReading controlledMicrophoneReading()
{
    // The level lies between 0 and quietPeakLimit, in the range a live page treats as quiet. The
    // parentheses matter: braces would make a list of two numbers instead of sampleCount equal
    // samples.
    return MicrophoneReading(QList<double>(MicrophoneReading::sampleCount, 0.105), 0.105);
}

} // namespace kelmora
