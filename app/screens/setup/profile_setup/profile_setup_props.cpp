#include "app/screens/setup/profile_setup/profile_setup_props.h"

#include "app/texts/app_localizations.h"
#include "base/text.h"

namespace kelmora {

ProfileComposerView profileComposerView(const ProfileComposerInputs& inputs)
{
    ProfileComposerView view;
    switch (inputs.mode) {
    case ProfileComposerMode::idle:
        view.elementId = QStringLiteral("composer-idle");
        break;
    case ProfileComposerMode::recording:
        view.elementId = QStringLiteral("composer-recording");
        break;
    case ProfileComposerMode::processing:
        view.elementId = QStringLiteral("composer-processing");
        break;
    }
    const bool idle = inputs.mode == ProfileComposerMode::idle;
    view.submissionLocked = inputs.submitting || inputs.status == ProfileSetupStatus::extractingName;
    view.canStartNewAttempt = idle && !view.submissionLocked;
    const bool draftGiven = !text::trim(inputs.draft).isEmpty();
    view.canSubmit = view.canStartNewAttempt && draftGiven;
    view.showsClear = draftGiven;
    view.showsSend = inputs.mode != ProfileComposerMode::recording;
    if (inputs.mode == ProfileComposerMode::recording)
        view.leading = ProfileLeadingControl::stop;
    else if (idle && (inputs.transcribed || inputs.status == ProfileSetupStatus::nameNeedsCorrection))
        view.leading = ProfileLeadingControl::rerecord;
    if (inputs.inputError)
        view.error = inputs.inputError;
    else if (inputs.status == ProfileSetupStatus::nameNeedsCorrection)
        view.error = ProfileInputError::nameParse;
    else if (inputs.status == ProfileSetupStatus::failed)
        view.error = inputs.field == ProfileField::name ? ProfileInputError::nameParse : ProfileInputError::save;
    view.reviewHint = inputs.transcribed;
    return view;
}

bool profileLevelSaveFailed(ProfileSetupStatus status)
{
    return status == ProfileSetupStatus::failed;
}

QString profileInputErrorText(const AppLocalizations& texts, ProfileInputError error)
{
    switch (error) {
    case ProfileInputError::speechRecognition:
        return texts.profileSpeechRecognitionError();
    case ProfileInputError::nameParse:
        return texts.profileNameParseError();
    case ProfileInputError::save:
        break;
    }
    return texts.profileSaveError();
}

} // namespace kelmora
