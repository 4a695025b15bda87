#pragma once

#include "app/core/model/domain_enumerations.h"
#include "base/enum_names.h"

namespace kelmora {

class ApplicationState;

enum class TutorSelectionDestination { configureDialect, collectUserProfile, conversation };

template<>
struct EnumNames<TutorSelectionDestination> {
    static constexpr std::string_view type = "TutorSelectionDestination";
    static constexpr std::array<std::string_view, 3> members{"configureDialect", "collectUserProfile", "conversation"};
};

struct TutorSelectionNextStep {
    TutorSelectionDestination destination = TutorSelectionDestination::configureDialect;

    friend bool operator==(const TutorSelectionNextStep&, const TutorSelectionNextStep&) = default;
};

// Where a learner goes once a tutor and the dialect are chosen: the dialect wizard until the
// dialect is configured, then the profile questions until a profile is saved, then the
// conversation. Reads only the persisted configuration, not whether its voices are installed.
TutorSelectionNextStep nextStepAfterTutorAndDialectSelection(const ApplicationState& state, EnglishDialect dialect);

} // namespace kelmora
