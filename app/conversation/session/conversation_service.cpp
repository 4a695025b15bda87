/*
 * Builds the sessions of the conversation screen over one shared set of services. Both kinds of
 * conversation end in the private start and differ there only by the context they pass; the
 * session it makes calls back here to draw an activity or to report a permission interruption.
 * Profile input and the dictation settings are passed straight on to the speech input service.
 */
#include "app/conversation/session/conversation_service.h"

#include "app/conversation/session/conversation_settings_session.h"
#include "app/speech/input/permission_recovery_controller.h"
#include "app/speech/input/speech_input_service.h"

namespace kelmora {

// The translation service is built from sessions_, not from `dependencies`, whose sessions have
// been moved from by then. This relies on sessions_ being declared before translation_ in the
// class.
ConversationService::ConversationService(Dependencies dependencies)
    : sessions_(std::move(dependencies.sessions))
    , permissionRecovery_(&dependencies.permissionRecovery)
    , profileExtractionFailures_(&dependencies.profileExtractionFailures)
    , translation_({.model = sessions_.tutorReplies, .learnerLanguage = sessions_.learnerLanguage})
{
}

std::shared_ptr<ConversationSession> ConversationService::startMainConversation(Tutor tutor,
                                                                                BeforeWaiting beforeWaiting)
{
    // The id is copied before the tutor is moved into start; as arguments of one call the two
    // would have no fixed order.
    ConversationContext context = MainConversationContext{tutor.id};
    return start(std::move(tutor), std::move(context), std::move(beforeWaiting));
}

std::shared_ptr<ConversationSession> ConversationService::startTrainingConversation(QString sourceTurnId, Tutor tutor,
                                                                                    BeforeWaiting beforeWaiting)
{
    ConversationContext context = TrainingConversationContext{tutor.id, std::move(sourceTurnId)};
    return start(std::move(tutor), std::move(context), std::move(beforeWaiting));
}

std::shared_ptr<ConversationSession> ConversationService::start(Tutor tutor, ConversationContext context,
                                                                BeforeWaiting beforeWaiting)
{
    // The session gets references to sessions_ and translation_, and both callbacks capture this
    // object.
    return std::make_shared<ConversationSession>(
        sessions_, translation_,
        ConversationSessionSetup{.tutor = std::move(tutor),
                                 .context = std::move(context),
                                 .beforeWaiting = std::move(beforeWaiting),
                                 .onPermissionInterrupted = [this] { return reportPermissionInterruption(); },
                                 .drawActivity = [this](const Tutor& of) { return drawActivity(of); }});
}

std::optional<QString> ConversationService::drawActivity(const Tutor& tutor)
{
    const QStringList& activities = tutor.preConversationActivities;
    // Returning here also keeps the range below valid: without activities its upper end would be
    // -1, below its lower end 0.
    if (activities.isEmpty())
        return std::nullopt;
    // Both ends are included, so three activities draw from 0 to 2.
    std::uniform_int_distribution<qsizetype> pick(0, activities.size() - 1);
    return activities.at(pick(random_));
}

QCoro::Task<void> ConversationService::reportPermissionInterruption()
{
    PermissionInterruptionReport report{.interruption = PermissionInterruption::conversation,
                                        .source = QStringLiteral("conversation")};
    auto reporting = permissionRecovery_->report(std::move(report));
    co_await std::move(reporting);
}

std::shared_ptr<ConversationSettingsSession> ConversationService::startSettings()
{
    return std::make_shared<ConversationSettingsSession>(
        ConversationSettingsDependencies{.store = sessions_.store,
                                         .model = sessions_.tutorReplies,
                                         .profileExtractionFailures = *profileExtractionFailures_});
}

std::shared_ptr<ProfileSpeechInputSession> ConversationService::startProfileInput()
{
    return sessions_.speechInput.startProfileInput();
}

QCoro::Task<void> ConversationService::openDictationSettings()
{
    return sessions_.speechInput.openDictationSettings();
}

} // namespace kelmora
