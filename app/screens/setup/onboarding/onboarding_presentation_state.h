/*
 * Describes one onboarding page as plain data, with enums for the page kind and for the actions
 * its controls ask for. The view gets an OnboardingPresentationState, picks a page form from its
 * kind and hands primaryAction back through a callback when the main control is pressed. The state
 * holds no callbacks and runs nothing itself. Both enums have an EnumNames specialisation whose
 * names stand in enumerator order, so an enum and its table have to change together.
 */
#pragma once

#include "app/channels/contracts/microphone_reading.h"
#include "app/core/model/domain_enumerations.h"
#include "app/core/model/system_voice.h"
#include "base/enum_names.h"

#include <QList>
#include <QString>

#include <chrono>
#include <exception>
#include <optional>

namespace kelmora {

// The kind selects the page form and texts, while the stage is stored separately and drives the
// stepper. A new kind also needs an entry in the name table below.
enum class OnboardingPresentationKind {
    microphoneIntro,
    microphoneActive,
    microphoneQuiet,
    microphoneSuccess,
    microphonePermissionDenied,
    microphoneInputBusy,
    microphoneDeviceUnavailable,
    microphoneUnknownError,
    microphoneNoSignal,
    microphoneTooQuiet,
    speechIntro,
    speechActive,
    speechSuccess,
    speechMismatch,
    speechConfigurationError,
    speechPermissionDenied,
    voiceSelection,
    voiceSamplePlaying,
    voiceSampleError,
    voiceMissing,
    summary,
};

template<>
struct EnumNames<OnboardingPresentationKind> {
    static constexpr std::string_view type = "OnboardingPresentationKind";
    // Index 0 is microphoneIntro and index 20 is summary, matching the enumerator values. Too many
    // names for the array size fail to compile, but too few leave empty names at the end without
    // an error.
    static constexpr std::array<std::string_view, 21> members{"microphoneIntro",
                                                              "microphoneActive",
                                                              "microphoneQuiet",
                                                              "microphoneSuccess",
                                                              "microphonePermissionDenied",
                                                              "microphoneInputBusy",
                                                              "microphoneDeviceUnavailable",
                                                              "microphoneUnknownError",
                                                              "microphoneNoSignal",
                                                              "microphoneTooQuiet",
                                                              "speechIntro",
                                                              "speechActive",
                                                              "speechSuccess",
                                                              "speechMismatch",
                                                              "speechConfigurationError",
                                                              "speechPermissionDenied",
                                                              "voiceSelection",
                                                              "voiceSamplePlaying",
                                                              "voiceSampleError",
                                                              "voiceMissing",
                                                              "summary"};
};

// A page names its main action with one of these instead of holding a handler, so the view can
// build the handler from the state. Voice pages also send selectVoice or openVoiceSettings
// directly, whatever the primary action is.
enum class OnboardingPresentationAction {
    startMicrophone,
    stopMicrophone,
    retryMicrophone,
    recheckSettings,
    continueToSpeech,
    openMicrophoneSettings,
    openSoundInputSettings,
    startSpeech,
    stopSpeech,
    retrySpeech,
    returnToSpeechIntro,
    openSpeechSettings,
    openSpeechLanguageSettings,
    continueToVoices,
    selectVoice,
    retryVoiceSample,
    openVoiceSettings,
    finish,
};

template<>
struct EnumNames<OnboardingPresentationAction> {
    static constexpr std::string_view type = "OnboardingPresentationAction";
    // Follows the same rule as the kinds' table: startMicrophone is index 0, finish is index 17,
    // and an inserted action needs its name at the same position.
    static constexpr std::array<std::string_view, 18> members{"startMicrophone",
                                                              "stopMicrophone",
                                                              "retryMicrophone",
                                                              "recheckSettings",
                                                              "continueToSpeech",
                                                              "openMicrophoneSettings",
                                                              "openSoundInputSettings",
                                                              "startSpeech",
                                                              "stopSpeech",
                                                              "retrySpeech",
                                                              "returnToSpeechIntro",
                                                              "openSpeechSettings",
                                                              "openSpeechLanguageSettings",
                                                              "continueToVoices",
                                                              "selectVoice",
                                                              "retryVoiceSample",
                                                              "openVoiceSettings",
                                                              "finish"};
};

// One page of the onboarding wizard: its kind, what its main control does and what it shows.
struct OnboardingPresentationState {
    // The defaults together form a valid first page: the microphone intro, not busy, whose control
    // starts the microphone.
    OnboardingPresentationKind kind = OnboardingPresentationKind::microphoneIntro;
    OnboardingStage stage = OnboardingStage::microphone;
    EnglishDialect dialect = EnglishDialect::us;
    // Hides the stepper and gives the voice selection panel a cancel handler that goes back.
    bool voiceChangeOnly = false;
    OnboardingPresentationAction primaryAction = OnboardingPresentationAction::startMicrophone;
    // Live levels and peak of a recording page.
    std::optional<MicrophoneReading> reading{};
    // Since the speech test started.
    std::optional<std::chrono::milliseconds> elapsed{};
    // Live, recognised or sample transcript.
    QString transcript{};
    // Not passed on for a voiceMissing page, which gets only the fallback voices.
    QList<SystemVoice> voices{};
    QList<SystemVoice> fallbackVoices{};
    // When empty, the voice panel is built for the female voice.
    std::optional<TutorVoiceGender> gender{};
    std::optional<QString> selectedVoiceId{};
    std::optional<QString> previewingVoiceId{};
    // Shown as given; a change by the user goes out through setBasicConsent and becomes visible
    // here only with the next state.
    bool basicConsent = false;
    // The saved voices shown on the summary.
    std::optional<SystemVoice> femaleVoice{};
    // The two ids count towards the page's identity only when both voices are set.
    std::optional<SystemVoice> maleVoice{};
    // Starting, stopping or loading: the main control is disabled.
    bool busy = false;
    // The page's last press of a button that opens a place of the desktop found none to open.
    bool settingsUnavailable = false;
    // What caused an error page.
    std::exception_ptr failure{};
};

// The stage's number on the wizard's six-step stepper (step 1 is the dialect choice).
int onboardingStepperStep(OnboardingStage stage);

} // namespace kelmora
