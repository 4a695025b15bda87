#pragma once

#include "app/profile/profile_setup_state.h"
#include "base/exclusive_operation.h"
#include "base/shared_completion.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace kelmora {

class ApplicationStateStore;
class LanguageModelApi;
class ProfileExtractionFailureDiagnosticStore;
class TutorTextTranslationService;

// What a profile set-up works with; all outlive the session.
struct ProfileSetupDependencies {
    LanguageModelApi& model; // extracts the name
    ApplicationStateStore& store;
    TutorTextTranslationService& translation;
    ProfileExtractionFailureDiagnosticStore& diagnostics;
};

// The profile draft of the profile screen: the name text, the name the model extracted from it,
// the level, saving them, and translations of the question asked. Extraction and saving run one
// at a time and the draft cannot change meanwhile; a result that arrives after a newer operation
// or after dispose() is dropped. Translations run beside them, one request per question and
// language. Made through make_shared: running work keeps the session alive. stateChanged() is
// not emitted after the disposed state. UI thread only.
class ProfileSetupSession : public QObject, public std::enable_shared_from_this<ProfileSetupSession> {
    Q_OBJECT

public:
    ProfileSetupSession(ProfileSetupDependencies dependencies, const std::optional<UserProfile>& existing);
    ~ProfileSetupSession() override;

    const ProfileSetupState& state() const noexcept { return state_; }

    void setNameText(const QString& text);
    void selectEnglishLevel(EnglishLevel level);
    // Ends in editing with the name, in nameNeedsCorrection, or failed (the failure passed on).
    QCoro::Task<void> extractName();
    // Saves the name and the level as the profile; ends completed or failed (passed on).
    QCoro::Task<void> save();
    // The question's translation into the current learner language; a request for the same
    // question and language already under way is shared.
    QCoro::Task<QString> translateQuestion(QString sourceId, QString questionText);
    QCoro::Task<void> dispose();

Q_SIGNALS:
    void stateChanged(const kelmora::ProfileSetupState& state);

private:
    void requireDraftEditable() const;
    ExclusiveOperation::Run beginOperation(const QString& busyMessage);
    bool isCurrent(quint64 token) const noexcept { return !disposed_ && operation_.isCurrent(token); }
    QCoro::Task<void> runTranslation(QString sourceId, QString languageTag, QString questionText,
                                     SharedCompletion<QString> pending);
    void emitState(ProfileSetupState state);

    ProfileSetupDependencies dependencies_;
    ProfileSetupState state_;
    ExclusiveOperation operation_;
    bool disposed_ = false;
    bool closed_ = false;
    std::optional<QString> acceptedExtractionInput_;
    QHash<QString, SharedCompletion<QString>> translationsInFlight_; // source id "|" tag
};

} // namespace kelmora
