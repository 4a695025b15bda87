/*
 * Turns the state of the profile setup into plain values for the widgets: what the name composer
 * shows and allows, whether saving the level failed, and the text for an error. The functions keep
 * nothing between calls, so the view has to be computed again whenever one of its inputs changes.
 */
#include "app/screens/setup/profile_setup/profile_setup_props.h"

#include "app/conversation/session/tutor_reply_failure_records.h"
#include "app/texts/app_localizations.h"
#include "base/text.h"

namespace kelmora {

namespace {

// The tutoring service could not be reached or did not answer in time.
bool reachedNoService(std::exception_ptr failure)
{
    // A failure without a class gives an empty optional, which equals neither value, so it does
    // not count as an unreachable service.
    const std::optional<TutorReplyFailureClass> failureClass = tutorReplyFailureClassFor(std::move(failure));
    return failureClass == TutorReplyFailureClass::transport || failureClass == TutorReplyFailureClass::timeout;
}

} // namespace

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
    // Spaces alone are no draft: "  Ana " can be sent from an idle, unlocked composer, while "   "
    // cannot and offers no Clear either.
    const bool draftGiven = !text::trim(inputs.draft).isEmpty();
    view.canSubmit = view.canStartNewAttempt && draftGiven;
    view.showsClear = draftGiven;
    // Send stays visible during processing but cannot submit then, because canSubmit needs the
    // idle mode.
    view.showsSend = inputs.mode != ProfileComposerMode::recording;
    if (inputs.mode == ProfileComposerMode::recording)
        view.leading = ProfileLeadingControl::stop;
    else if (idle && (inputs.transcribed || inputs.status == ProfileSetupStatus::nameNeedsCorrection))
        view.leading = ProfileLeadingControl::rerecord;
    // The first match wins, so an input error hides what the status would report. A failed status
    // means a failed save on the level question; on the name question the failure decides: a
    // timeout gives serviceUnreachable, an unclassified failure nameParse.
    if (inputs.inputError)
        view.error = inputs.inputError;
    else if (inputs.status == ProfileSetupStatus::nameNeedsCorrection)
        view.error = ProfileInputError::nameParse;
    else if (inputs.status == ProfileSetupStatus::failed && inputs.field != ProfileField::name)
        view.error = ProfileInputError::save;
    else if (inputs.status == ProfileSetupStatus::failed)
        view.error
            = reachedNoService(inputs.failure) ? ProfileInputError::serviceUnreachable : ProfileInputError::nameParse;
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
    case ProfileInputError::serviceUnreachable:
        return texts.conversationTutorReplyTransportError();
    case ProfileInputError::save:
        // Leaves the switch for the shared return below, so the function has a result on every
        // path.
        break;
    }
    return texts.profileSaveError();
}

} // namespace kelmora
