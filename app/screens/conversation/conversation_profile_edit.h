#pragma once

#include "app/core/model/domain_enumerations.h"
#include "app/core/model/tutor.h"
#include "app/screens/conversation/conversation_screen_fields.h"
#include "base/generation_guard.h"

#include <QCoro/QCoroTask>
#include <QMetaObject>
#include <QObject>

#include <functional>
#include <memory>

namespace kelmora {

class AppLocalizations;
class ApplicationStateStore;
class ComposerDraft;
class ConversationHistoryEndScroller;
class ConversationScreenTranslations;
class ConversationSession;
class ConversationSettingsSession;
class ProfileSpeechInputSession;
struct UserConfiguration;

// What the profile edit works with; all outlive it. The screen starts and disposes the sessions.
struct ConversationProfileEditParts {
    ApplicationStateStore& store;
    std::function<std::shared_ptr<const AppLocalizations>()> localizations;
    TutorVoiceGender tutorVoiceGender;
    std::shared_ptr<ConversationSession> session;
    std::shared_ptr<ConversationSettingsSession> settings;
    std::shared_ptr<ProfileSpeechInputSession> speechInput;
    ConversationScreenFields& fields;
    ComposerDraft& draft;
    ConversationScreenTranslations& translations;
    ConversationHistoryEndScroller& historyEnd;
};

// The conversation screen's in-place edit of the learner's name or level: asks the question,
// takes a typed or dictated answer, saves it and hands the focus back to the composer. A step
// that ends after its edit was left, or after another one began, changes nothing. changed()
// follows every change of the fields; nothing changes after dispose(). UI thread only.
class ConversationProfileEdit : public QObject {
    Q_OBJECT

public:
    explicit ConversationProfileEdit(ConversationProfileEditParts parts, QObject* parent = nullptr);

    void start(ProfileEdit edit);
    // Starts, stops or cancels the dictation of the answer.
    void microphone();
    void save();
    void cancel();
    void selectLevel(EnglishLevel level);
    void saveLevel();
    void clearErrorForChangedDraft();
    void replayQuestion(const QString& question);
    // What the edit shows when its answer could not be heard or saved.
    QString inputError(ProfileEdit edit) const;
    // Advanced at the start and end of every edit.
    const GenerationGuard& generation() const noexcept { return generation_; }
    void dispose();

Q_SIGNALS:
    void changed();
    // The composer's field should give up the keyboard focus.
    void focusReleased();
    // The composer's field (during a level edit, the level choice) should take the keyboard
    // focus once the next frame is laid out.
    void composerFocusRequested();

private:
    bool mounted() const noexcept { return !disposed_; }
    UserConfiguration configuration() const;
    QCoro::Task<void> startRecording();
    QCoro::Task<void> stopRecording();
    QCoro::Task<void> saveAnswer();
    QCoro::Task<void> storeLevel();
    QCoro::Task<void> cancelEdit();
    QCoro::Task<void> speakQuestion(QString question);
    // The dictation ended without an answer.
    void showDictationFailure(ProfileEdit edit);
    void finish();

    ConversationProfileEditParts parts_;
    GenerationGuard generation_;
    QMetaObject::Connection speechStates_;
    bool disposed_ = false;
};

} // namespace kelmora
