/*
 * Derives the stepper number from the stage's enumerator value plus two.
 */
#include "app/screens/setup/onboarding/onboarding_presentation_state.h"

namespace kelmora {

int onboardingStepperStep(OnboardingStage stage)
{
    return static_cast<int>(stage) + 2;
}

} // namespace kelmora
