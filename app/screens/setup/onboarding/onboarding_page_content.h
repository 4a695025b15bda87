#pragma once

#include "app/components/check_panels/system_check_panel.h"
#include "app/screens/setup/onboarding/active_audio_body.h"
#include "app/screens/setup/onboarding/onboarding_presentation_state.h"

#include <optional>

namespace kelmora {

class AppLocalizations;

// The texts and ids of a check result page (success or error); the view adds the handlers.
struct OnboardingMessageContent {
    QString pageKey{};
    QString title{};
    std::optional<QString> body{};
    QString primaryLabel{};
    OnboardingMessageVisualSemantics ids{};
    bool success = false;
    std::optional<QString> secondaryLabel{};
    std::optional<OnboardingPresentationAction> secondaryAction{};
};

// The texts and ids of an intro page.
struct OnboardingIntroContent {
    QString pageKey{};
    QString eyebrow{};
    QString title{};
    QString body{};
    QString eyebrowId{};
    QString titleId{};
    QString bodyId{};
    QString controlLabel{};
    QString controlId{};
};

enum class OnboardingPageForm { intro, recording, message, mismatch, voice, summary };

OnboardingPageForm onboardingPageForm(OnboardingPresentationKind kind);
// The four voice kinds are laid out wide from this work-surface width; the others never.
std::optional<double> onboardingWideThreshold(OnboardingPresentationKind kind);

OnboardingIntroContent onboardingIntroContent(const OnboardingPresentationState& state, const AppLocalizations& texts);
// Without the stop handler.
ActiveAudioBodyProps onboardingRecordingContent(const OnboardingPresentationState& state,
                                                const AppLocalizations& texts);
OnboardingMessageContent onboardingMessageContent(const OnboardingPresentationState& state,
                                                  const AppLocalizations& texts);
// The recognised line of the mismatch page.
QString speechMismatchDetail(std::exception_ptr failure, const AppLocalizations& texts, const QString& transcript);
// The transcript without one trailing ".".
QString displayTranscript(const QString& text);

} // namespace kelmora
