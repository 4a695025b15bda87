/*
 * Translates the onboarding's next step into the navigator's own destination type, one value for
 * one value.
 */
#include "app/core/composition/destination_after_tutor_and_dialect.h"

#include "app/speech/onboarding/tutor_selection_next_step.h"

namespace kelmora {

ApplicationDestination destinationAfterTutorAndDialect(const ApplicationState& state, EnglishDialect dialect)
{
    switch (nextStepAfterTutorAndDialectSelection(state, dialect).destination) {
    case TutorSelectionDestination::configureDialect:
        return ApplicationDestination::configureDialect;
    case TutorSelectionDestination::collectUserProfile:
        return ApplicationDestination::collectUserProfile;
    case TutorSelectionDestination::conversation:
        return ApplicationDestination::conversation;
    }
    // Reached only by a value outside the three enumerators; without a default label, compilers
    // can warn when a new one is not handled.
    return ApplicationDestination::configureDialect;
}

} // namespace kelmora
