#pragma once

#include "app/channels/contracts/speech_recognition_failure.h"
#include "app/screens/setup/onboarding/onboarding_presentation_state.h"
#include "app/speech/onboarding/speech_input_setup_session.h"
#include "app/speech/voices/voice_selection_session.h"

namespace kelmora {

// What the live page is made from.
struct LiveOnboardingPageInputs {
    OnboardingStage stage = OnboardingStage::microphone;
    EnglishDialect dialect = EnglishDialect::us;
    bool voiceChangeOnly = false;
    SpeechInputSetupSessionState setup{};
    VoiceSelectionState voiceState{};
    // The saved voices of the dialect, for the summary.
    std::optional<SystemVoice> femaleVoice{};
    std::optional<SystemVoice> maleVoice{};
    // Frozen for a visual capture: the microphone stage shows its quiet recording page.
    bool frozenQuietMicrophone = false;
    // The last press of a button that opens a place of the desktop found none to open.
    bool settingsUnavailable = false;
};

// The page of the stage for the sessions' current states. The summary fails with a StateError
// without both saved voices.
OnboardingPresentationState liveOnboardingPresentation(const LiveOnboardingPageInputs& inputs);

// The failure is an ExternalCapabilityFailure with exactly that code.
bool isPlatformError(std::exception_ptr failure, QStringView code);
// A speech failure as the pages classify it: a platform code by its native meaning at "start",
// anything else unknown.
SpeechRecognitionFailure onboardingSpeechFailure(std::exception_ptr failure);
// The fixed levels of frozen recording pages.
MicrophoneReading controlledMicrophoneReading();

} // namespace kelmora
