#pragma once

#include "app/channels/contracts/microphone_reading.h"
#include "app/core/model/tutor.h"
#include "app/core/model/user_configuration.h"
#include "app/profile/profile_setup_state.h"
#include "base/enum_names.h"
#include "base/json.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace kelmora {

class ApplicationStateStore;
class ProfileSetupSession;
class ProfileSpeechInputSession;

// The question the profile screen asks; its member name is part of element ids and keys.
enum class ProfileField { name, level };

template<>
struct EnumNames<ProfileField> {
    static constexpr std::string_view type = "ProfileField";
    static constexpr std::array<std::string_view, 2> members{"name", "level"};
};

enum class ProfileComposerMode { idle, recording, processing };

template<>
struct EnumNames<ProfileComposerMode> {
    static constexpr std::string_view type = "ProfileComposerMode";
    static constexpr std::array<std::string_view, 3> members{"idle", "recording", "processing"};
};

// An error the screen itself sets (the session's own show through its status).
// serviceUnreachable: the name could not be read because the tutoring service was not reached.
enum class ProfileInputError { speechRecognition, nameParse, serviceUnreachable, save };

// What the profile screen works with. The factories are the profile service's `startSetup` and
// the speech input service's `startProfileInput`.
struct ProfileSetupScreenDependencies {
    Tutor tutor{};
    ApplicationStateStore& store;
    std::function<std::shared_ptr<ProfileSetupSession>(const std::optional<UserProfile>& existing)> startSetup{};
    std::function<std::shared_ptr<ProfileSpeechInputSession>()> startProfileInput{};
    // Runs the callback after the frame that is being built (speaking a question, focus moves).
    std::function<void(std::function<void()>)> afterFrame{};
};

// The profile set-up as a short chat with the tutor: the name question, answered by typing or
// dictation and read by the language model, then the level question. Widget-free: the screen
// widget shows its state and forwards the learner's actions; `changed()` asks for a refresh. The
// questions are spoken with the tutor's saved voice after the frame that shows them.
//
// In edit mode (a field forced by "ProfileSetupScreen.editField" with a stored profile) a chosen
// level is saved with the stored name, and an accepted name with the stored level.
class ProfileSetupScreenController : public QObject {
    Q_OBJECT

public:
    explicit ProfileSetupScreenController(ProfileSetupScreenDependencies dependencies);
    ~ProfileSetupScreenController() override;

    ProfileField field() const;
    bool editing() const noexcept { return editingProfile_.has_value(); }
    const ProfileSetupState& state() const noexcept { return state_; }
    const QString& draft() const noexcept { return draft_; }
    ProfileComposerMode composerMode() const noexcept { return composerMode_; }
    const MicrophoneReading& reading() const noexcept { return reading_; }
    bool transcribed() const noexcept { return transcribed_; }
    bool submitting() const noexcept { return submitting_; }
    const std::optional<ProfileInputError>& inputError() const noexcept { return inputError_; }
    const Tutor& tutor() const noexcept { return dependencies_.tutor; }
    // The question as spoken and translated (also in edit mode).
    QString question(ProfileField field) const;

    // The learner's actions. None throws; failures end in states.
    void setDraft(const QString& text);
    void submitText();
    void startRecognition();
    void stopRecognition();
    void replayQuestion();
    void translateQuestion(const QString& learnerLanguageTag);
    void selectLevel(EnglishLevel level);

    // The screen calls it at each rebuild: a newly shown question is spoken after that frame.
    void rebuilt();
    // Ends the sessions; nothing is reported afterwards.
    void dispose();

Q_SIGNALS:
    void changed();
    // The draft was put into the field by the screen (dictation, a cleared field), not typed.
    void draftReplaced(const QString& text);
    void nameFocusReleased();
    void nameFocusRequested();

private:
    std::optional<EnglishDialect> dialect() const;
    std::optional<QString> voiceId() const;
    // Freezes the view (never the session) by the "ProfileSetupScreen." keys of the store's
    // launch-debug map.
    void applyCaptureProjection(const json::Json& launchDebug);
    void notify();
    void speakQuestion(ProfileField field, bool replaceActive);
    void sessionStateChanged(const ProfileSetupState& state);
    void replaceDraft(const QString& text);
    void setTranscribedDraft(const QString& text);
    // Hands the name draft to the session, remembering whether it was refused.
    void passNameDraft(const QString& text);
    void runWhileAlive(std::function<QCoro::Task<void>()> operation, QString context);
    QCoro::Task<void> runStartRecognition();
    QCoro::Task<void> runStopRecognition();
    QCoro::Task<void> runSubmit();
    QCoro::Task<void> runSelectLevel(EnglishLevel level);
    void restoreRefusedDraft();
    bool mounted() const noexcept { return !disposed_; }

    ProfileSetupScreenDependencies dependencies_;
    std::optional<ProfileField> editField_{};
    std::optional<UserProfile> editingProfile_{};
    std::shared_ptr<ProfileSetupSession> flow_;
    std::shared_ptr<ProfileSpeechInputSession> speechInput_;
    ProfileSetupState state_{};
    QString draft_{};
    ProfileComposerMode composerMode_ = ProfileComposerMode::idle;
    MicrophoneReading reading_ = MicrophoneReading::silent();
    bool transcribed_ = false;
    bool submitting_ = false;
    std::optional<ProfileInputError> inputError_{};
    std::optional<ProfileField> lastSpokenField_{};
    bool disposed_ = false;
    // A draft the session refused while an operation ran, to be set once it settles.
    bool draftRefused_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    QMetaObject::Connection flowConnection_;
    QMetaObject::Connection speechConnection_;
};

} // namespace kelmora
