#pragma once

#include "app/screens/setup/onboarding/onboarding_presentation_state.h"
#include "base/json.h"

namespace kelmora {

// The settings of a frozen page, as a visual capture gives them.
struct OnboardingDebugPresentationRequest {
    // A kind's member name.
    QString kindName{};
    bool basicConsent = false;
    std::optional<QString> selectedVoiceId{};
    std::optional<QString> speechTranscript{};
    bool voiceChangeOnly = false;
    EnglishDialect dialect = EnglishDialect::us;
    bool fallbackAllowed = true;
    TutorVoiceGender gender = TutorVoiceGender::female;
    // A name for controlledVoiceInventory.
    std::optional<QString> inventoryName{};
};

// The frozen page of a kind with fixed data. An unknown kind name fails with an ArgumentError on
// "kindName", an unknown inventory as controlledVoiceInventory does.
OnboardingPresentationState onboardingPresentationStateForDebug(const OnboardingDebugPresentationRequest& request);

// A named fixed list of voices; any other name fails with an ArgumentError on "name".
QList<SystemVoice> controlledVoiceInventory(const QString& name);

// The frozen page asked for by the launch-debug map ("OnboardingScreen." keys), none when it
// names no page.
std::optional<OnboardingDebugPresentationRequest> onboardingDebugPresentationRequest(const json::Json& launchDebug,
                                                                                     bool voiceChangeOnly);
// The launch-debug map freezes the live microphone stage on its quiet page.
bool freezesQuietMicrophone(const json::Json& launchDebug);

} // namespace kelmora
