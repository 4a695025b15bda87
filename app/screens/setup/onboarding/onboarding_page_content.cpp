/*
 * Turns an onboarding presentation state into the texts, element ids and secondary actions of its
 * page. onboardingPageForm sorts a kind into a page form, and the intro, recording and message
 * builders each fill a plain struct from the state and the localized texts. Nothing is kept
 * between calls, so equal inputs give equal content. The builders do not check that the kind
 * belongs to them: a kind without a branch of its own gets the last or default one. The primary
 * action stays in the state; the content holds only its label and id, which have to agree with
 * that action.
 */
#include "app/screens/setup/onboarding/onboarding_page_content.h"

#include "app/screens/setup/onboarding/onboarding_presentation_mapping.h"
#include "app/texts/app_localizations.h"
#include "app/texts/shared_english_texts.h"

namespace kelmora {
namespace {

using Kind = OnboardingPresentationKind;
using Action = OnboardingPresentationAction;

// Shortens the id block for pages that have a body line. The body id is set on each call, so a
// page without a body, such as microphone success, fills its ids by name instead.
OnboardingMessageVisualSemantics semantics(const char* badge, const char* title, const char* body,
                                           const QString& primary, std::optional<QString> secondary)
{
    return {.badgeId = QString::fromUtf8(badge),
            .titleId = QString::fromUtf8(title),
            .bodyId = QString::fromUtf8(body),
            .primaryId = primary,
            .secondaryId = std::move(secondary)};
}

// Shared by each page here whose primary button is a retry, the speech pages included. The page
// key tells those pages apart, not this id.
const QString retryId = QStringLiteral("retry-check");
const QString soundSettingsId = QStringLiteral("open-sound-input-settings");

// Two independent choices build this page. Whether the failure is a conflict picks the page key
// and the heading ids; whether the primary action is something other than a retry picks the button
// and adds the recheck control. A conflict with retrySpeech thus gives "wizard-stt-error", a
// "retry-check" button and no secondary control.
OnboardingMessageContent speechConfigurationContent(const OnboardingPresentationState& state,
                                                    const AppLocalizations& texts)
{
    const SpeechRecognitionFailure failure = onboardingSpeechFailure(state.failure);
    const bool conflict = failure.kind == SpeechRecognitionFailureKind::conflict;
    // The form follows the action that the presentation mapping chose, not the failure. The
    // button's label and id therefore match what a press does, even where the failure alone would
    // suggest another page.
    const bool settingsForm = state.primaryAction != Action::retrySpeech;
    const QString dialect = memberName(state.dialect);
    // Title and body stay empty here and are set by exactly one branch of the chain below. The
    // secondary id starts as none because only the settings form has a second control.
    OnboardingMessageContent content{
        .pageKey
        = conflict ? QStringLiteral("wizard-stt-error") : QStringLiteral("speech-recognition-configuration-error"),
        .primaryLabel = settingsForm ? texts.onboardingDictationSettingsAction() : texts.commonRetry(),
        .ids = conflict ? semantics("stt-error-conflict", "stt-error-conflict-heading", "stt-error-conflict-body",
                                    settingsForm ? QStringLiteral("open-dictation-settings") : retryId, std::nullopt)
                        : semantics("stt-error-general", "stt-error-general-heading", "stt-error-general-body",
                                    settingsForm ? QStringLiteral("open-dictation-settings") : retryId, std::nullopt)};
    // The order counts. A conflict comes first because its wording holds for either form; the
    // missing device and the general failure apply only to the retry form. The last two branches
    // are therefore reached only in the settings form.
    if (conflict) {
        content.title = texts.onboardingSpeechBusyTitle();
        content.body = texts.onboardingSpeechBusyBody();
    } else if (!settingsForm && isPlatformError(state.failure, u"microphone_device_unavailable")) {
        // Recognition runs on this machine: without an input device the microphone is the cause.
        content.title = texts.onboardingMicrophoneDeviceTitle();
        content.body = texts.onboardingMicrophoneDeviceBody();
    } else if (!settingsForm) {
        content.title = texts.onboardingSpeechFailedTitle();
        content.body = texts.onboardingSpeechUnavailableBody();
    } else if (failure.code == 201) {
        // Within the settings form this one code asks the user to enable dictation. Any other
        // code, also that of a failure that could not be classified, gets the text about adding
        // the dialect's language.
        content.title = texts.onboardingDictationEnableTitle();
        content.body = texts.onboardingDictationEnableBody();
    } else {
        content.title = texts.onboardingDictationAddTitle(dialect);
        content.body = texts.onboardingDictationAddBody(dialect);
    }
    // Id, label and action of the second control are set together, so it is either complete or
    // absent. Its action goes back to the speech intro and does not start a new recording.
    if (settingsForm) {
        content.ids.secondaryId = QStringLiteral("recheck-dictation-settings");
        content.secondaryLabel = texts.commonRecheck();
        content.secondaryAction = Action::returnToSpeechIntro;
    }
    return content;
}

} // namespace

// Kinds not listed fall into the message form, which covers the success and error pages. A new
// kind needs its own case here unless it is such a page; otherwise it also ends in the default of
// messageContentOf and shows the speech configuration error.
OnboardingPageForm onboardingPageForm(OnboardingPresentationKind kind)
{
    switch (kind) {
    case Kind::microphoneIntro:
    case Kind::speechIntro:
        return OnboardingPageForm::intro;
    case Kind::microphoneActive:
    case Kind::microphoneQuiet:
    case Kind::speechActive:
        return OnboardingPageForm::recording;
    case Kind::speechMismatch:
        return OnboardingPageForm::mismatch;
    // The page without voices shares the form of the voice list, so it also gets the wide layout
    // threshold.
    case Kind::voiceSelection:
    case Kind::voiceSamplePlaying:
    case Kind::voiceSampleError:
    case Kind::voiceMissing:
        return OnboardingPageForm::voice;
    case Kind::summary:
        return OnboardingPageForm::summary;
    default:
        return OnboardingPageForm::message;
    }
}

// Asks the page form instead of listing the kinds again, so the two cannot drift apart. For
// example voiceMissing gives 1280, while summary gives no value.
std::optional<double> onboardingWideThreshold(OnboardingPresentationKind kind)
{
    if (onboardingPageForm(kind) == OnboardingPageForm::voice)
        return 1280;
    return std::nullopt;
}

// Only microphoneIntro is tested; any other kind gets the speech intro. While busy, the control
// changes its label but keeps its id. The content has no busy flag, so whoever disables the
// control has to read it from the state. The named initializers must keep the order in which the
// struct declares its fields.
OnboardingIntroContent onboardingIntroContent(const OnboardingPresentationState& state, const AppLocalizations& texts)
{
    if (state.kind == Kind::microphoneIntro)
        return {.pageKey = QStringLiteral("micIntro"),
                .eyebrow = texts.onboardingMicrophoneEyebrow(),
                .title = texts.onboardingMicrophoneIntroTitle(),
                .body = texts.onboardingMicrophoneIntroBody(),
                .eyebrowId = QStringLiteral("mic-intro-kicker"),
                .titleId = QStringLiteral("mic-intro-heading"),
                .bodyId = QStringLiteral("mic-intro-body"),
                .controlLabel
                = state.busy ? texts.onboardingMicrophoneStartingLabel() : texts.onboardingMicrophoneStartAction(),
                .controlId = QStringLiteral("mic-check-start")};
    // The kicker carries the dialect's member name, such as "us", because recognition is checked
    // for one dialect. The microphone intro does not depend on it.
    return {.pageKey = QStringLiteral("speech-recognition-intro"),
            .eyebrow = texts.onboardingSpeechIntroKicker(memberName(state.dialect)),
            .title = texts.onboardingSpeechIntroTitle(),
            .body = texts.onboardingSpeechIntroBody(),
            .eyebrowId = QStringLiteral("stt-intro-kicker"),
            .titleId = QStringLiteral("stt-intro-heading"),
            .bodyId = QStringLiteral("stt-intro-body"),
            .controlLabel = state.busy ? texts.onboardingSpeechStartingLabel() : texts.onboardingSpeechStartAction(),
            .controlId = QStringLiteral("speech-check-start")};
}

// A state without a reading is drawn as silence, so the meter has a value to show from the first
// moment. Speech has its own branch with an elapsed time and a phrase to read aloud; it sets no
// title or status. The other kinds share the microphone branch.
ActiveAudioBodyProps onboardingRecordingContent(const OnboardingPresentationState& state, const AppLocalizations& texts)
{
    const MicrophoneReading reading = state.reading.value_or(MicrophoneReading::silent());
    if (state.kind == Kind::speechActive) {
        // The phrase comes from the shared English texts, and the localized text only wraps it.
        // The words to be spoken thus do not change with the interface language.
        const QString phrase = sharedText(SharedText::speechRecognitionTestPhrase);
        return {.kicker = texts.onboardingSpeechListeningKicker(memberName(state.dialect)),
                .reading = reading,
                .elapsed = state.elapsed.value_or(std::chrono::milliseconds(0)),
                .instruction = texts.onboardingSpeechPromptInstruction(),
                .phrase = texts.onboardingSpeechPromptPhrase(phrase),
                .busy = state.busy,
                .stopLabel = texts.commonStopRecording(),
                .meterKey = QStringLiteral("speech-meter"),
                .meterBarIdPrefix = QStringLiteral("speech-meter-bar"),
                .stopKey = QStringLiteral("speech-check-stop"),
                .kickerKey = QStringLiteral("stt-active-kicker"),
                .instructionKey = QStringLiteral("stt-active-instruction"),
                .pageKey = QStringLiteral("sttActive")};
    }
    // Quiet is taken from the kind and not measured again, so the peak limit lives only in the
    // presentation mapping and a frozen quiet page works as well. It wins over silence. With kind
    // microphoneActive a peak of 0 gives the no-signal status and a peak of 0.2 the heard status;
    // with microphoneQuiet both would give the quiet status.
    const bool quiet = state.kind == Kind::microphoneQuiet;
    const bool silent = reading.peak() == 0;
    // The active and quiet kinds share page key and ids. When the level moves across the limit,
    // only status, glyph and hint change, and the page keeps its identity.
    ActiveAudioBodyProps props{.kicker = texts.onboardingMicrophoneEyebrow(),
                               .reading = reading,
                               .title = texts.onboardingMicrophoneActiveTitle(),
                               .status = quiet ? texts.onboardingMicrophoneQuietStatus()
                                   : silent    ? texts.onboardingMicrophoneNoSignalStatus()
                                               : texts.onboardingMicrophoneHeardStatus(),
                               .statusGlyph = quiet ? CheckGlyph::micStatusLow
                                   : silent         ? CheckGlyph::micStatusNone
                                                    : CheckGlyph::micStatusOk,
                               .busy = state.busy,
                               .stopLabel = texts.onboardingMicrophoneStopAction(),
                               .meterKey = QStringLiteral("mic-meter"),
                               .meterBarIdPrefix = QStringLiteral("mic-meter-bar"),
                               .stopKey = QStringLiteral("mic-check-stop"),
                               .kickerKey = QStringLiteral("mic-active-kicker"),
                               .titleKey = QStringLiteral("mic-active-instruction"),
                               .statusKey = QStringLiteral("mic-active-status"),
                               .pageKey = QStringLiteral("micActive")};
    // The hint and its key are set as a pair and only for a quiet input; the other microphone
    // states leave both at their defaults.
    if (quiet) {
        props.hintKey = QStringLiteral("mic-quiet-hint");
        props.hint = texts.onboardingMicrophoneQuietHint();
    }
    return props;
}

namespace {

// Gives the fixed content of each result page, before the note about missing sound settings is
// added. A second control needs both a label and an action. Primary labels and ids are written for
// the action the mapping pairs with the kind, so a changed pairing there needs a change here too.
OnboardingMessageContent messageContentOf(const OnboardingPresentationState& state, const AppLocalizations& texts)
{
    switch (state.kind) {
    // This page has no body, so its body id is left out as well. The button names the dialect
    // because the speech check comes next.
    case Kind::microphoneSuccess:
        return {.pageKey = QStringLiteral("microphone-success"),
                .title = texts.onboardingMicrophoneSuccessTitle(),
                .primaryLabel = texts.onboardingSpeechCheckContinueAction(memberName(state.dialect)),
                .ids = {.badgeId = QStringLiteral("mic-result-icon"),
                        .titleId = QStringLiteral("mic-result-heading"),
                        .primaryId = QStringLiteral("mic-check-continue")},
                .success = true};
    // The body quotes what was recognised, without a final full stop that would otherwise stand
    // inside the quotation. "Good morning." is quoted as "Good morning".
    case Kind::speechSuccess:
        return {.pageKey = QStringLiteral("speech-recognition-success"),
                .title = texts.onboardingSpeechSuccessTitle(),
                .body = texts.onboardingSpeechRecognizedQuoted(displayTranscript(state.transcript)),
                .primaryLabel = texts.onboardingSpeechContinueAction(),
                .ids = semantics("stt-result-success-icon", "stt-result-success-heading", "stt-recognized-text",
                                 QStringLiteral("speech-check-continue"), std::nullopt),
                .success = true};
    case Kind::microphonePermissionDenied:
        return {.pageKey = QStringLiteral("microphone-permission-denied"),
                .title = texts.onboardingMicrophonePermissionTitle(),
                .body = texts.onboardingMicrophonePermissionBody(),
                .primaryLabel = texts.onboardingMicrophoneSettingsAction(),
                .ids = semantics("mic-error-permission", "mic-error-permission-heading", "mic-error-permission-body",
                                 QStringLiteral("open-microphone-settings"),
                                 QStringLiteral("recheck-microphone-permission")),
                .secondaryLabel = texts.commonRecheck(),
                .secondaryAction = Action::recheckSettings};
    // The busy, unavailable and unknown-error pages use the same "mic-error-device" ids. To tell
    // them apart, look at the page key.
    case Kind::microphoneInputBusy:
        return {.pageKey = QStringLiteral("microphone-input-busy"),
                .title = texts.onboardingMicrophoneBusyTitle(),
                .body = texts.onboardingMicrophoneBusyBody(),
                .primaryLabel = texts.commonRetry(),
                .ids = semantics("mic-error-device", "mic-error-device-heading", "mic-error-device-body", retryId,
                                 std::nullopt)};
    case Kind::microphoneDeviceUnavailable:
        // Its secondary id is set, but it has no secondary control.
        return {.pageKey = QStringLiteral("microphone-device-unavailable"),
                .title = texts.onboardingMicrophoneDeviceTitle(),
                .body = texts.onboardingMicrophoneDeviceBody(),
                .primaryLabel = texts.commonRetry(),
                .ids = semantics("mic-error-device", "mic-error-device-heading", "mic-error-device-body", retryId,
                                 soundSettingsId)};
    case Kind::microphoneUnknownError:
        return {.pageKey = QStringLiteral("microphone-error"),
                .title = texts.onboardingMicrophoneErrorTitle(),
                .body = texts.onboardingMicrophoneErrorBody(),
                .primaryLabel = texts.commonRetry(),
                .ids = semantics("mic-error-device", "mic-error-device-heading", "mic-error-device-body", retryId,
                                 soundSettingsId),
                .secondaryLabel = texts.onboardingSoundInputSettingsAction(),
                .secondaryAction = Action::openSoundInputSettings};
    // The title reuses the status line of the live microphone page, so the result has the same
    // wording as the status seen while recording.
    case Kind::microphoneNoSignal:
        return {.pageKey = QStringLiteral("microphone-no-signal"),
                .title = texts.onboardingMicrophoneNoSignalStatus(),
                .body = texts.onboardingMicrophoneNoSignalBody(),
                .primaryLabel = texts.commonRetry(),
                .ids = semantics("mic-result-no-signal", "mic-result-no-signal-heading", "mic-result-no-signal-body",
                                 retryId, soundSettingsId),
                .secondaryLabel = texts.onboardingSoundInputSettingsAction(),
                .secondaryAction = Action::openSoundInputSettings};
    case Kind::microphoneTooQuiet:
        return {.pageKey = QStringLiteral("microphone-too-quiet"),
                .title = texts.onboardingMicrophoneTooQuietTitle(),
                .body = texts.onboardingMicrophoneTooQuietBody(),
                .primaryLabel = texts.commonRetry(),
                .ids = semantics("mic-result-too-quiet", "mic-result-too-quiet-heading", "mic-result-too-quiet-body",
                                 retryId, soundSettingsId),
                .secondaryLabel = texts.onboardingSoundInputSettingsAction(),
                .secondaryAction = Action::openSoundInputSettings};
    // One kind serves two missing permissions. The primary action tells them apart: with
    // openMicrophoneSettings the button gets the microphone id, with any other action the speech
    // id. The recheck runs the speech check again, while the microphone permission page uses
    // recheckSettings.
    case Kind::speechPermissionDenied:
        return {.pageKey = QStringLiteral("speech-permission-denied"),
                .title = texts.onboardingSpeechPermissionTitle(),
                .body = texts.onboardingSpeechPermissionBody(),
                .primaryLabel = texts.onboardingSpeechSettingsAction(),
                .ids = semantics("stt-error-permission", "stt-error-permission-heading", "stt-error-permission-body",
                                 state.primaryAction == Action::openMicrophoneSettings
                                     ? QStringLiteral("open-microphone-settings")
                                     : QStringLiteral("open-speech-settings"),
                                 QStringLiteral("recheck-speech-permission")),
                .secondaryLabel = texts.commonRecheck(),
                .secondaryAction = Action::retrySpeech};
    // Meant for speechConfigurationError, but any kind without a case above ends here as well.
    default:
        return speechConfigurationContent(state, texts);
    }
}

} // namespace

OnboardingMessageContent onboardingMessageContent(const OnboardingPresentationState& state,
                                                  const AppLocalizations& texts)
{
    // The note is added after the page is built, so the cases above need not know whether the
    // settings can be opened. An absent secondary action compares unequal, so a page without one
    // counts only through its primary action.
    OnboardingMessageContent content = messageContentOf(state, texts);
    // The microphone pages' settings buttons open the desktop's sound settings where there are any.
    const bool opensSoundSettings = content.secondaryAction == Action::openSoundInputSettings
        || state.primaryAction == Action::openMicrophoneSettings;
    // The note goes on a line of its own after the body. A no-signal page gets it through its
    // secondary action, a speech page that lacks microphone access through its primary one; a page
    // that leads to the speech settings does not get it. A page without a body would start with
    // the line break.
    if (state.settingsUnavailable && opensSoundSettings)
        content.body = content.body.value_or(QString()) + u'\n' + texts.onboardingSoundSettingsUnavailableNote();
    return content;
}

// The order decides which cause is shown. An unavailable recogniser comes first, even if there is
// a transcript; then the transcript, passed on with its punctuation; and with neither, the text
// that nothing was heard.
QString speechMismatchDetail(std::exception_ptr failure, const AppLocalizations& texts, const QString& transcript)
{
    if (isPlatformError(std::move(failure), u"speech_recognizer_unavailable"))
        return texts.onboardingSpeechUnavailableDetail();
    if (!transcript.isEmpty())
        return texts.onboardingSpeechRecognizedDetail(transcript);
    return texts.onboardingSpeechNoUtteranceDetail();
}

// Removes one full stop at most: "Yes." becomes "Yes", "Yes.." becomes "Yes.", and "Yes?" or an
// empty text is returned as it is.
QString displayTranscript(const QString& text)
{
    return text.endsWith(u'.') ? text.chopped(1) : text;
}

} // namespace kelmora
