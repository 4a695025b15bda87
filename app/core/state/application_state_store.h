#pragma once

#include "app/core/model/domain_enumerations.h"
#include "app/core/model/model_usage.h"
#include "app/core/model/training_conversation.h"
#include "app/core/model/tutor_reply.h"
#include "app/core/model/user_configuration.h"
#include "app/core/state/application_state.h"
#include "app/core/state/conversation_state_changes.h"
#include "app/core/state/ledger_bookkeeping.h"
#include "app/core/state/persistent_data_mode.h"
#include "app/core/state/training_state_changes.h"
#include "base/errors.h"
#include "base/serial_chain.h"
#include "base/shared_completion.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kelmora {

// The one owner of the persisted application state and the only writer of its file. Every change
// runs through one write chain, in call order, and becomes current only after it has been saved;
// model usage is queued and booked into the ledgers by a drain beside the chain, one save an
// entry. changed() is emitted when a load starts and ends, when a save starts and ends, when the
// load's check fails and when the launch-debug map is set.
//
// Checks that the operations document as "at the call" throw before anything is queued; all other
// failures fail the returned task. The store may be destroyed while its work is under way: a save
// or load in flight then ends without touching it, and queued work is lost. UI thread only.
class ApplicationStateStore : public QObject {
    Q_OBJECT

public:
    using Loader = std::function<QCoro::Task<ApplicationState>()>;
    using Saver = std::function<QCoro::Task<void>(ApplicationState)>;

    // What a load leaves to check after it, beside the first screens: the file's held turns, and
    // what the start loads beside them. Until it ends, commits wait for it; when it fails, its error
    // becomes the load error (listeners are notified, the error sink gets it) and every commit
    // fails with it, so the file stays as it is.
    using LoadCheck = std::function<QCoro::Task<void>()>;

    ApplicationStateStore(Loader loader, Saver saver, QObject* parent = nullptr);
    ApplicationStateStore(Loader loader, LoadCheck check, Saver saver, QObject* parent = nullptr);
    ~ApplicationStateStore() override;

    // Saves to `path` by atomic replacement, off the UI thread; loads from it when `readExisting`,
    // otherwise starts from the empty state without touching the disk.
    static std::unique_ptr<ApplicationStateStore> fromFile(const QString& path, bool readExisting);
    // The personal file in personal mode, otherwise the default file, read unless the mode is clean.
    static std::unique_ptr<ApplicationStateStore>
    fromPersistentFiles(const QString& defaultFile, PersistentDataMode mode, const QString& personalFile);

    // The current state: absent until the first successful load, then replaced only by saved changes.
    std::optional<ApplicationState> data() const { return data_; }
    // The failure of the last load; cleared when a load starts.
    std::exception_ptr loadError() const { return loadError_; }
    bool isLoading() const noexcept { return isLoading_; }
    bool isSaving() const noexcept { return isSaving_; }

    QCoro::Task<void> load();
    // Runs `check` after the load check of every later load, so a failure of work the start runs
    // beside the first screens ends the start as a damage in the file does.
    void addLoadCheck(LoadCheck check);

    // Queues usage for the tutor's ledger. Completes when the drain it joined or started ends; at once
    // for a zero usage or when no drain can start now (a save or a load runs: the next save drains it).
    QCoro::Task<void> addModelUsage(ModelUsageReport report);

    // Main conversations.
    QCoro::Task<ConversationTurn> commitTutorReply(TutorReplyCommit exchange);
    QCoro::Task<void> recordDialectChange(DialectChange change);
    QCoro::Task<void> clearConversation(QString tutorId, std::optional<QString> nextActivity = std::nullopt);
    QCoro::Task<void> setPreConversationActivity(QString tutorId, QString activity);
    // The number of dialect cards added to the newest exchange turn.
    QCoro::Task<qsizetype> saveDialectDetection(DialectDetection detection);
    QCoro::Task<void> saveTutorReplyTranslation(TutorReplyTranslation translation);

    // Practice conversations on a corrected turn.
    QCoro::Task<TrainingConversation> startOrResumeTraining(TrainingOpening opening);
    QCoro::Task<ConversationTurn> commitTrainingTutorReply(TrainingReplyCommit exchange);
    QCoro::Task<void> saveTrainingTutorReplyTranslation(TrainingReplyTranslation translation);

    // Configuration and application flags. The profile, speech set-up and voice savers check at the
    // call and apply their change to the configuration current when their write runs, so savers
    // issued without waiting for each other never undo one another.
    QCoro::Task<void> saveConfiguration(UserConfiguration configuration);
    QCoro::Task<void> saveUserProfile(UserProfile profile);
    QCoro::Task<void> saveSpeechInputSetup(SpeechInputSetup setup);
    QCoro::Task<void> saveVoice(EnglishDialect dialect, TutorVoiceGender gender, QString voiceId);
    QCoro::Task<void> savePermissionInterruption(PermissionInterruption interruption);
    QCoro::Task<void> clearPermissionInterruption();
    QCoro::Task<void> saveReturnScreenId(QString screenId);
    // The stored screen id, cleared from the state; absent (and nothing saved) when none is stored.
    QCoro::Task<std::optional<QString>> takeReturnScreenId();
    QCoro::Task<void> saveUiLanguageScreenPassed();

    // Puts the launch-debug map of an automated visual capture (a JSON object) into the current
    // state and notifies. Nothing is saved: the map stays in memory, also through later saves and
    // loads. State error at the call before the first load, argument error for a non-object.
    void setLaunchDebug(json::Json map);

Q_SIGNALS:
    void changed();

private:
    void notifyChanged();
    enum class CommitKind { change, usage };
    using ConfigurationChange = std::function<UserConfiguration(const UserConfiguration&)>;

    // Runs the action after every earlier write and once no save runs.
    template<typename Action>
    auto write(Action action) -> QCoro::Task<typename std::invoke_result_t<Action&>::value_type>
    {
        return writeChain_.run(
            [this, alive = QPointer(this),
             action = std::move(action)]() mutable -> QCoro::Task<typename std::invoke_result_t<Action&>::value_type> {
                // Its turn may come after the store was destroyed.
                if (!alive)
                    throw StateError(QStringLiteral("Application data was closed before it could be updated."));
                co_await waitWhileSaving();
                co_return co_await action();
            });
    }

    // Saves `next` and makes it current.
    QCoro::Task<void> commit(ApplicationState next, CommitKind kind = CommitKind::change);
    QCoro::Task<void> commitChange(std::function<ApplicationState(const ApplicationState&)> change);
    QCoro::Task<void> updateConfiguration(ConfigurationChange change);
    void finishSave();
    QCoro::Task<void> waitWhileSaving();
    QCoro::Task<void> awaitUsageIdle();
    SharedCompletion<void> startUsageDrain();
    QCoro::Task<void> drainUsage();

    const ApplicationState& requireData() const;
    ApplicationState withLaunchDebug(ApplicationState state) const;
    const UserConfiguration& requireConfiguration() const;

    void startLoadCheck();

    Loader loader_;
    LoadCheck loadCheck_;
    Saver saver_;
    std::optional<SharedCompletion<void>> checkingLoad_;
    std::optional<ApplicationState> data_;
    // Carried into every state that becomes current.
    std::optional<json::Json> launchDebug_;
    std::exception_ptr loadError_;
    bool isLoading_ = false;
    bool isSaving_ = false;
    std::deque<ModelUsageReport> pendingUsage_;
    std::optional<SharedCompletion<void>> usageDrain_;
    std::optional<SharedCompletion<void>> savingIdle_;
    SerialChain writeChain_;
};

} // namespace kelmora
