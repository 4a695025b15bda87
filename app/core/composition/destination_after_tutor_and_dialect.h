#pragma once

#include "app/core/composition/application_destination.h"
#include "app/core/model/domain_enumerations.h"

namespace kelmora {

class ApplicationState;

// The navigator's screen once a tutor and a ready dialect are chosen: the onboarding's next step
// (dialect wizard, profile questions or conversation) as the destination that shows it.
ApplicationDestination destinationAfterTutorAndDialect(const ApplicationState& state, EnglishDialect dialect);

} // namespace kelmora
