#pragma once

#include "app/screens/setup/profile_setup/profile_setup_screen_controller.h"

#include <exception>
#include <optional>

namespace kelmora {

class AppLocalizations;

// The control at the start of the name composer.
enum class ProfileLeadingControl { microphone, rerecord, stop };

// What the composer of the name question shows, from the screen's state.
struct ProfileComposerView {
    // "composer-idle", "composer-recording" or "composer-processing".
    QString elementId{};
    bool submissionLocked = false;
    bool canStartNewAttempt = false;
    bool canSubmit = false;
    bool showsClear = false;
    bool showsSend = true;
    ProfileLeadingControl leading = ProfileLeadingControl::microphone;
    // The error under the composer (and the red outline of the field).
    std::optional<ProfileInputError> error{};
    bool reviewHint = false;
};

struct ProfileComposerInputs {
    ProfileField field = ProfileField::name;
    ProfileSetupStatus status = ProfileSetupStatus::editing;
    ProfileComposerMode mode = ProfileComposerMode::idle;
    bool submitting = false;
    bool transcribed = false;
    QString draft{};
    std::optional<ProfileInputError> inputError{};
    // What ended a failed step.
    std::exception_ptr failure{};
};

ProfileComposerView profileComposerView(const ProfileComposerInputs& inputs);

// The error the level options show: the save failed.
bool profileLevelSaveFailed(ProfileSetupStatus status);

QString profileInputErrorText(const AppLocalizations& texts, ProfileInputError error);

} // namespace kelmora
