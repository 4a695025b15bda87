#pragma once

#include "app/core/model/domain_enumerations.h"

#include <optional>

namespace kelmora {

class ApplicationStateStore;
class VoiceCatalogService;
enum class SpeechInputSetupStatus;

// Which step of the dialect wizard a learner is at. Both the store and the catalogue must
// outlive it.
class OnboardingService {
public:
    struct StageQuery {
        // The learner has moved on from a successful microphone check in this wizard.
        bool microphoneResultAcknowledged = false;
        // The status of the wizard's set-up session.
        SpeechInputSetupStatus setupStatus{};
        // The learner has moved on from a successful speech check in this wizard.
        bool speechResultAcknowledged = false;
        // The dialect the wizard configures; none: the configuration's current one.
        std::optional<EnglishDialect> dialect{};
        // Given only when the wizard changes that voice alone.
        std::optional<TutorVoiceGender> gender{};
    };

    OnboardingService(ApplicationStateStore& store, VoiceCatalogService& voices);

    // The first check not passed, keeping a check's success page until the learner moves on,
    // then the first saved voice not installed, else the summary. Apart from voice-change-only
    // mode, fails with a StateError when no configuration is saved.
    OnboardingStage resolveStage(const StageQuery& query) const;

private:
    ApplicationStateStore* store_;
    VoiceCatalogService* voices_;
};

} // namespace kelmora
