#pragma once

#include "app/conversation/session/conversation_session.h"
#include "app/conversation/session/language_model_translation_service.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <random>

namespace kelmora {

class ConversationSettingsSession;
class PermissionRecoveryController;
class ProfileExtractionFailureDiagnosticStore;
class ProfileSpeechInputSession;

// Makes the sessions the conversation screen works with, all sharing the services it was given.
// One instance lives for the process; its sessions must not outlive it. UI thread only.
class ConversationService {
public:
    struct Dependencies {
        ConversationSessionServices sessions;
        PermissionRecoveryController& permissionRecovery;
        ProfileExtractionFailureDiagnosticStore& profileExtractionFailures;
    };

    explicit ConversationService(Dependencies dependencies);
    ConversationService(const ConversationService&) = delete;
    ConversationService& operator=(const ConversationService&) = delete;

    using BeforeWaiting = std::function<QCoro::Task<void>()>;

    std::shared_ptr<ConversationSession> startMainConversation(Tutor tutor, BeforeWaiting beforeWaiting);
    // A practice on the tutor's corrected turn `sourceTurnId`.
    std::shared_ptr<ConversationSession> startTrainingConversation(QString sourceTurnId, Tutor tutor,
                                                                   BeforeWaiting beforeWaiting);
    // Edits the learner's level and name.
    std::shared_ptr<ConversationSettingsSession> startSettings();
    std::shared_ptr<ProfileSpeechInputSession> startProfileInput();
    QCoro::Task<void> openDictationSettings();

    // The daily usage limit the sessions share.
    DailyUsageLimit& dailyLimit() const noexcept { return sessions_.dailyLimit; }

    // One of the tutor's pre-conversation activities, uniformly at random; none when it has none.
    std::optional<QString> drawActivity(const Tutor& tutor);

private:
    std::shared_ptr<ConversationSession> start(Tutor tutor, ConversationContext context, BeforeWaiting beforeWaiting);
    QCoro::Task<void> reportPermissionInterruption();

    ConversationSessionServices sessions_;
    PermissionRecoveryController* permissionRecovery_;
    ProfileExtractionFailureDiagnosticStore* profileExtractionFailures_;
    // The sessions' translations of tutor texts.
    LanguageModelTranslationService translation_;
    std::mt19937 random_{std::random_device{}()};
};

} // namespace kelmora
