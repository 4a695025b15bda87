#pragma once

#include "app/conversation/focus/conversation_focus.h"
#include "app/core/model/conversation_context.h"
#include "app/core/model/tutor.h"
#include "app/core/model/tutor_reply.h"
#include "app/screens/conversation/conversation_profile_edit.h"
#include "app/screens/conversation/conversation_screen_fields.h"
#include "app/screens/conversation/conversation_screen_props.h"
#include "app/screens/conversation/conversation_screen_translations.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace kelmora {

namespace ui {
class FrameScheduler;
}

class AppLocalizations;
class ApplicationStateStore;
class ComposerDraft;
class ConversationService;
class ConversationSession;
class ConversationSettingsSession;
class DailyUsageLimit;
class ConversationHistoryEndScroller;
class ProfileSpeechInputSession;

// What the screen works with; all outlive the controller.
struct ConversationScreenServices {
    ApplicationStateStore& store;
    ConversationService& conversationService;
    ui::FrameScheduler& frames;
    // The learner-language tag where the screen stands.
    std::function<QString()> learnerLanguageTag;
    // The texts of the screen's UI language.
    std::function<std::shared_ptr<const AppLocalizations>()> localizations;
};

// How the screen leaves or hands over; it never navigates by itself. Failures of these go to
// the error sink.
struct ConversationScreenExits {
    std::function<void()> requestProfileVoiceChange{};
    // Back to the main conversation from a practice, else to tutor selection.
    std::function<void()> finish{};
    std::function<void(const TutorReply& reply)> showAdvertisementAfterCompletedTurn{};
    std::function<QCoro::Task<void>(EnglishDialect dialect)> requestVariantChange{};
};

struct ConversationScreenRequest {
    Tutor tutor{};
    ConversationContext context{};
    bool suppressFreshGreeting = false;
    bool freshConversationEntry = false;
    std::optional<TutorReply> replyToSpeakAfterAdvertisement{};
};

// The conversation screen without widgets: starts and owns the conversation, settings and
// profile-dictation sessions, follows their states, the daily limit and the store, runs the
// spoken greeting, hands a due advertisement over once, and carries out the learner's actions;
// the in-place profile edit and the translations are parts of its own.
// changed() follows every change of fields() or of a draft's replacement. Nothing changes after
// dispose(); failures of the actions that nobody shows go to the error sink. UI thread only.
class ConversationScreenController : public QObject {
    Q_OBJECT

public:
    ConversationScreenController(ConversationScreenServices services, ConversationScreenExits exits,
                                 ConversationScreenRequest request, QObject* parent = nullptr);
    ~ConversationScreenController() override;

    const ConversationScreenFields& fields() const noexcept { return fields_; }
    const Tutor& tutor() const noexcept { return tutor_; }
    bool isTraining() const;
    bool isDisposed() const noexcept { return disposed_; }
    ConversationSession& session() const { return *session_; }
    // The drafts live until dispose(); the message draft is replaced after every spoken reply.
    ComposerDraft* messageDraft() const { return messageDraft_; }
    ComposerDraft* profileDraft() const { return profileDraft_; }
    ConversationHistoryEndScroller& historyEndScroller() const { return *historyEndScroller_; }
    // The in-place profile edit and the translations the history asks for.
    ConversationProfileEdit& profileEdit() const { return *profileEdit_; }
    ConversationScreenTranslations& translations() const { return *translations_; }
    // The tutor's greeting of this conversation.
    QString freshGreeting() const;
    // What the screen's widgets show now.
    ConversationScreenProps props() const;

    // To run once the view stands in its scopes, and again when the locale changes.
    void dependenciesChanged();

    // Composer: starts, stops or cancels the dictation.
    void microphone();
    // The learner's edit of the message draft: an emptied draft holds nothing dictated any more,
    // so what is typed next goes out as typed.
    void editMessageDraft(const QString& text);
    void send();
    void submit(const QString& text);
    // Failed-message card.
    void retryFailedMessage();
    void editFailedMessage();
    // Header.
    void requestFinish();
    void confirmFinish();
    void cancelFinish();
    void toggleClearAfterInterrupt();
    void closeClearConfirmation();
    void confirmClear();
    void requestVoiceChangeAfterInterrupt();
    void openProfileMenu();
    void closeProfileMenu();
    void setDialectOpen(bool open);
    void setUiLanguageOpen(bool open);
    void selectDialect(EnglishDialect dialect);
    // Focus row.
    void toggleModeMenu();
    void pickMode(const ConversationModeChoice& choice);
    void changeTopic();
    // History.
    void replayTutorReply(const TutorReply& reply);
    void replayTutorText(const QString& text);
    void replayTutorTexts(const QStringList& texts);
    void replayCorrection(const QString& form, CorrectionKind kind);

    // Releases everything in order; acts once.
    void dispose();

Q_SIGNALS:
    void changed();
    // The composer's field should give up the keyboard focus.
    void focusReleased();
    // The composer's field (during a level edit, the level choice) should take the keyboard focus:
    // once a sent message has been taken up, when a failed message comes back to the draft, and at
    // the start and end of a profile edit.
    void composerFocusRequested();
    // For the accessibility of the screen's view.
    void announcementRequested(const QString& text);

private:
    bool mounted() const noexcept { return !disposed_; }
    bool turnInFlight() const;
    bool focusActionsAvailable() const;
    void rebuild();
    void afterFirstFrame(QString context, std::function<QCoro::Task<void>()> operation);
    void scheduleFreshGreeting();
    void logNotice(const QString& event, const QString& stage, std::exception_ptr error = {}) const;

    void sessionStateChanged(const ConversationState& state);
    void usageChanged();
    void dataChanged();
    void replaceSubmittedComposerDraft();
    void requestComposerFocusAfterFrame();
    void endFreshGreetingForSend();

    QCoro::Task<void> speakFreshGreeting();
    QCoro::Task<void> startRecording();
    QCoro::Task<void> stopRecording();
    QCoro::Task<void> sendMessage(QString text);
    QCoro::Task<void> dispatchActionMessage(QString text);
    QCoro::Task<void> interruptAudioForHeaderAction();
    QCoro::Task<void> clearConversation();
    QCoro::Task<void> changeDialect(EnglishDialect dialect);
    void sendActionMessage(const QString& text);

    ConversationScreenServices services_;
    ConversationScreenExits exits_;
    Tutor tutor_;
    ConversationContext context_;
    bool suppressFreshGreeting_ = false;
    ConversationScreenFields fields_;

    std::shared_ptr<ConversationSession> session_;
    std::shared_ptr<ConversationSettingsSession> settings_;
    std::shared_ptr<ProfileSpeechInputSession> profileSpeechInput_;
    QPointer<ComposerDraft> messageDraft_;
    QPointer<ComposerDraft> profileDraft_;
    DailyUsageLimit* usage_ = nullptr;
    ConversationHistoryEndScroller* historyEndScroller_ = nullptr;
    // Made after the sessions and gone before the fields they work on.
    std::unique_ptr<ConversationScreenTranslations> translations_;
    std::unique_ptr<ConversationProfileEdit> profileEdit_;

    quint64 usageListener_ = 0;
    QMetaObject::Connection storeChanges_;
    // In the order they are cancelled: low-time notices, speech snapshots, session states.
    QList<QMetaObject::Connection> subscriptions_;
    bool disposed_ = false;
};

} // namespace kelmora
