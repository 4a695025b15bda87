#pragma once

#include "app/core/composition/application_destination.h"
#include "app/core/model/conversation_context.h"
#include "app/core/model/domain_enumerations.h"
#include "app/core/model/tutor.h"
#include "app/core/model/tutor_reply.h"
#include "app/core/model/user_configuration.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace kelmora {

class ApplicationState;
class ApplicationStateStore;
class LanguageVariants;
class VoiceCatalogService;

// The navigator's own, unpersisted fields; all start as shown.
struct NavigationFields {
    std::optional<Tutor> selectedTutor{};
    std::optional<ConversationContext> conversationContext{};
    std::optional<EnglishDialect> selectedDialect{};
    bool entryStarted = false; // the learner has left the welcome screen
    bool configuringDialect = false; // the dialect wizard is open
    bool showingAdvertisement = false;
    std::optional<TutorReply> replyToSpeakAfterAdvertisement{};
    std::optional<EnglishDialect> variantTarget{}; // asked for, not ready yet
    bool suppressFreshGreeting = false;
    std::optional<QString> freshEntryTutorId{};
    std::optional<TutorVoiceGender> voiceChangeGender{};
    bool disposed = false;
};

// Decides which screen the screen host shows, from the persisted state and its own fields, by one
// fixed rule each time `destination()` is asked. Screens call its transitions; each records the
// learner's public action first (where it has one), checks, changes fields and emits changed()
// once. A change of the store or of the installed voices is passed on as changed(). Failed checks
// throw a StateError with a fixed message and leave every field as it was. UI thread only.
class ApplicationScreenHostNavigator : public QObject {
    Q_OBJECT

public:
    // Where the learner goes once a tutor and a ready dialect are chosen: the dialect wizard,
    // the profile questions or the conversation.
    using StepAfterTutorAndDialect = std::function<ApplicationDestination(const ApplicationState&, EnglishDialect)>;

    struct Services {
        ApplicationStateStore* store = nullptr;
        VoiceCatalogService* voices = nullptr;
        LanguageVariants* languageVariants = nullptr;
        StepAfterTutorAndDialect stepAfterTutorAndDialect{};
        // The error reporter's last public action.
        std::function<void(const QString& action)> recordPublicAction{};
    };

    static inline const QString microphoneReturnScreenId = QStringLiteral("onboarding/microphone");
    static inline const QString conversationReturnScreenPrefix = QStringLiteral("conversation/");

    // The services must outlive the navigator.
    explicit ApplicationScreenHostNavigator(Services services, QObject* parent = nullptr);
    ~ApplicationScreenHostNavigator() override;

    ApplicationDestination destination() const;
    const NavigationFields& fields() const noexcept { return fields_; }
    // The store holds a state and no load error; the guard of the transitions.
    bool isAdvertisementCloseReady() const;
    bool variantTargetSpeechConfirmed() const;
    bool variantTargetHasVoice(TutorVoiceGender gender) const;
    QString returnScreenIdForPermissionRecovery() const;

    // Consuming reads of the screen host, in this order, when it builds a conversation screen;
    // none notifies.
    bool takeFreshConversationEntry();
    bool takeFreshConversationGreetingSuppression();
    std::optional<TutorReply> takeReplyToSpeakAfterAdvertisement();

    QCoro::Task<void> completeUiLanguageScreen();
    void beginTutorSelection();
    void returnToWelcome();
    void selectTutor(const Tutor& tutor);
    void returnToTutorSelection();
    QCoro::Task<void> selectDialect(EnglishDialect dialect);
    void returnToDialectSelection();
    QCoro::Task<void> completeDialectConfiguration();
    QCoro::Task<void> requestVariantChange(EnglishDialect dialect);
    QCoro::Task<void> requestCatalogVariantChange(EnglishDialect dialect);
    void configureVariantChange();
    void stayWithCurrentVariant();
    void requestProfileVoiceChange();
    void completeProfileVoiceChange();
    QCoro::Task<void> startTraining(QString sourceTurnId);
    void finishTraining();
    void showAdvertisementAfterCompletedTurn(const TutorReply& reply);
    void closeAdvertisement();

    // Lands the learner where a permission-recovery restart left them; ids of no catalogue tutor
    // are ignored.
    void restoreReturnScreenId(const QString& screenId);
    // Detaches from the store and the voices once; every call drops the navigator's listeners.
    void dispose();

Q_SIGNALS:
    void changed();

private:
    void record(const QString& action) const;
    void requireLoadedData() const;
    std::optional<UserConfiguration> configuration() const;
    bool currentConversationHasTurns(const ApplicationState& state) const;
    QCoro::Task<void> commitVariantChange(EnglishDialect dialect);

    Services services_;
    NavigationFields fields_;
    QMetaObject::Connection storeConnection_;
    QMetaObject::Connection voicesConnection_;
};

} // namespace kelmora
