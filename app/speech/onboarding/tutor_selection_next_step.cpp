/*
 * Picks the next onboarding step, treating a missing configuration like an unconfigured dialect;
 * that early return also guards the later dereference, and a saved profile alone never skips the
 * dialect step.
 */
#include "app/speech/onboarding/tutor_selection_next_step.h"

#include "app/core/state/application_state.h"

namespace kelmora {

TutorSelectionNextStep nextStepAfterTutorAndDialectSelection(const ApplicationState& state, EnglishDialect dialect)
{
    const auto& configuration = state.userConfiguration();
    if (!configuration || !configuration->isDialectConfigured(dialect))
        return {.destination = TutorSelectionDestination::configureDialect};
    return {.destination = configuration->userProfile ? TutorSelectionDestination::conversation
                                                      : TutorSelectionDestination::collectUserProfile};
}

} // namespace kelmora
