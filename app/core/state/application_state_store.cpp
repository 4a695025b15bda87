/*
 * Keeps the current application state, loads it and saves the changes made to it. A change builds
 * the next state from the current one and hands it to commit, which writes it first and puts it in
 * place only once the save has succeeded, so a failed save leaves the old state in force. After a
 * load a check runs in the background, and commits wait for it. Model usage takes its own way:
 * reports queue up, a single drain saves them one by one through the same commit, and other
 * changes wait for that drain or merge its results. Code that resumes after a wait must expect
 * that the state has been replaced meanwhile.
 */
#include "app/core/state/application_state_store.h"

#include "app/core/state/application_data_file.h"
#include "app/core/state/application_data_reader.h"
#include "app/core/state/conversation_state_changes.h"
#include "app/core/state/training_state_changes.h"
#include "base/detached_task.h"
#include "base/errors.h"
#include "base/text.h"

#include <QThreadPool>

#include <algorithm>
#include <utility>

namespace kelmora {

namespace {

const QString mustLoadFirst = QStringLiteral("Application data must load before it can be updated.");

// Returns the trimmed text, which is what callers should store. The error carries the value as it
// was given, spaces included.
QString requireText(const QString& value, const QString& argumentName)
{
    QString trimmed = text::trim(value);
    if (trimmed.isEmpty())
        throw ArgumentError(argumentName, QStringLiteral("must not be blank"), value);
    return trimmed;
}

UserConfiguration withVoice(const UserConfiguration& configuration, EnglishDialect dialect, TutorVoiceGender gender,
                            const QString& voiceId)
{
    UserConfiguration::Changes changes;
    // The conditional selects a member to assign to, so exactly one of the four voices is set: us
    // and female fill `usFemaleVoiceId`. The other three stay unset in the changes.
    const bool female = gender == TutorVoiceGender::female;
    if (dialect == EnglishDialect::us)
        (female ? changes.usFemaleVoiceId : changes.usMaleVoiceId) = voiceId;
    else
        (female ? changes.ukFemaleVoiceId : changes.ukMaleVoiceId) = voiceId;
    return configuration.copyWith(changes);
}

QCoro::Task<ApplicationState> startEmpty()
{
    co_return ApplicationState::empty();
}

// A state replaced by a change shares most of itself with the new one; what it holds alone (a
// cleared conversation, say) may be large, so it is freed on a worker thread.
void releaseOffUiThread(std::optional<ApplicationState> previous)
{
    // The task's body is empty on purpose. The state is freed when the captured copy is destroyed
    // along with the task; if another copy is still held elsewhere, this only gives up one share.
    if (previous)
        QThreadPool::globalInstance()->start([released = std::move(*previous)] {});
}

// For callers that expect something to await when there is nothing to wait for.
SharedCompletion<void> completed()
{
    SharedCompletion<void> done;
    done.complete();
    return done;
}

} // namespace

ApplicationStateStore::ApplicationStateStore(Loader loader, Saver saver, QObject* parent)
    : ApplicationStateStore(std::move(loader), LoadCheck(), std::move(saver), parent)
{
}

ApplicationStateStore::ApplicationStateStore(Loader loader, LoadCheck check, Saver saver, QObject* parent)
    : QObject(parent)
    , loader_(std::move(loader))
    , loadCheck_(std::move(check))
    , saver_(std::move(saver))
{
}

ApplicationStateStore::~ApplicationStateStore() = default;

std::unique_ptr<ApplicationStateStore> ApplicationStateStore::fromFile(const QString& path, bool readExisting)
{
    // Nothing is read in this case, but saves still go to `path`, so the first one writes over
    // what is there.
    if (!readExisting) {
        auto conversations = std::make_shared<EncodedConversations>();
        Saver saver = [path, conversations](ApplicationState state) {
            return saveApplicationData(path, std::move(state), conversations);
        };
        return std::make_unique<ApplicationStateStore>(startEmpty, std::move(saver));
    }
    // The load hands the turns it holds unchecked to the check that follows it.
    auto heldTurns = std::make_shared<std::shared_ptr<const HeldTurnsCheck>>();
    Loader loader = [path, heldTurns]() -> QCoro::Task<ApplicationState> {
        StagedApplicationData staged = co_await readApplicationDataStaged(path);
        *heldTurns = std::move(staged.heldTurns);
        co_return std::move(staged.state);
    };
    LoadCheck check = [path, heldTurns]() -> QCoro::Task<void> {
        // The exchange empties the holder, so the turns of one load are checked once and a further
        // run finds nothing to do.
        if (std::shared_ptr<const HeldTurnsCheck> held = std::exchange(*heldTurns, nullptr))
            co_await checkHeldTurns(path, std::move(held));
    };
    // One cache for all saves of this store, kept alive by the saver that captures it. It does not
    // allow concurrent use, which holds because commit refuses to start while another save is
    // running.
    auto conversations = std::make_shared<EncodedConversations>();
    Saver saver = [path, conversations](ApplicationState state) {
        return saveApplicationData(path, std::move(state), conversations);
    };
    return std::make_unique<ApplicationStateStore>(std::move(loader), std::move(check), std::move(saver));
}

std::unique_ptr<ApplicationStateStore> ApplicationStateStore::fromPersistentFiles(const QString& defaultFile,
                                                                                  PersistentDataMode mode,
                                                                                  const QString& personalFile)
{
    // Every mode except personal uses the default file, and clean is the one mode that does not
    // read it.
    return fromFile(mode == PersistentDataMode::personal ? personalFile : defaultFile,
                    mode != PersistentDataMode::clean);
}

// The reference points into `data_` and goes stale once a commit or load replaces it, so take what
// is needed from it before the next co_await.
const ApplicationState& ApplicationStateStore::requireData() const
{
    if (!data_)
        throw StateError(mustLoadFirst);
    return *data_;
}

const UserConfiguration& ApplicationStateStore::requireConfiguration() const
{
    const auto& configuration = requireData().userConfiguration();
    if (!configuration)
        throw StateError(QStringLiteral("An English dialect must be selected before saving it."));
    return *configuration;
}

QCoro::Task<void> ApplicationStateStore::load()
{
    if (isLoading_)
        throw StateError(QStringLiteral("Application data is already loading."));
    if (isSaving_)
        throw StateError(QStringLiteral("Application data cannot load while it is saving."));
    // Set before the first suspension, so that a second load or a commit started meanwhile is
    // refused.
    isLoading_ = true;
    loadError_ = nullptr;
    notifyChanged();
    // The store may be destroyed while the file is read. After the wait no member may be touched
    // until this pointer has been tested.
    const QPointer<ApplicationStateStore> alive(this);
    try {
        ApplicationState loaded = co_await loader_();
        if (!alive)
            co_return;
        data_ = withLaunchDebug(std::move(loaded));
    } catch (...) {
        if (!alive)
            throw;
        // `data_` is left alone, so a failed reload keeps the state that was there before.
        loadError_ = std::current_exception();
        isLoading_ = false;
        notifyChanged();
        throw;
    }
    isLoading_ = false;
    notifyChanged();
    // Listeners have the loaded state by now and can show it. The check only holds back writing.
    startLoadCheck();
}

void ApplicationStateStore::addLoadCheck(LoadCheck check)
{
    if (!check)
        throw ArgumentError(QStringLiteral("check"), QStringLiteral("must be callable"));
    if (!loadCheck_) {
        loadCheck_ = std::move(check);
        return;
    }
    // The checks run one after the other, and a failure in the earlier one skips the later. The
    // old function is moved into the new one before the member is assigned.
    loadCheck_ = [earlier = std::move(loadCheck_), check = std::move(check)]() -> QCoro::Task<void> {
        co_await earlier();
        co_await check();
    };
}

void ApplicationStateStore::startLoadCheck()
{
    if (!loadCheck_)
        return;
    SharedCompletion<void> checking;
    // Published before the check starts, so a commit made right after the load already finds
    // something to wait for.
    checkingLoad_ = checking;
    // The coroutine works on its own copy of the check and a guarded pointer to the store, so it
    // can go on when the store is destroyed.
    auto check = [store = QPointer(this), run = loadCheck_, checking]() mutable -> QCoro::Task<void> {
        try {
            co_await run();
        } catch (...) {
            const std::exception_ptr failure = std::current_exception();
            // The error is recorded and announced before the waiting commits are failed, so
            // whoever handles their failure already finds it in the store.
            if (store) {
                store->loadError_ = failure;
                store->notifyChanged();
            }
            checking.fail(failure);
            throw;
        }
        checking.complete();
    };
    runDetached(std::move(check), QStringLiteral("application_state_store.load_check"));
}

QCoro::Task<void> ApplicationStateStore::commit(ApplicationState next, CommitKind kind)
{
    if (checkingLoad_) {
        // Nothing is written before the loaded file is known whole; a damage keeps it as it is.
        const SharedCompletion<void> checking = *checkingLoad_;
        // Waits on a local copy because another load may replace the member meanwhile. Once the
        // check has finished this passes straight through, and a failed check throws here, before
        // anything is written.
        co_await checking;
    }
    // `next` was built before the wait, so its ledgers lack what the drain saves in the meantime.
    // If a ledger stood at 100 tokens and the drain raised it to 120, saving `next` unmerged would
    // bring back 100. Usage commits skip this because they come from the drain itself and would
    // wait for their own end.
    if (kind == CommitKind::change && usageDrain_) {
        const std::optional<ApplicationState> before = data_;
        co_await awaitUsageIdle();
        // Compares identity, not content: a different state means that something was committed
        // during the wait, and only then is a merge needed.
        if (before && data_ && !before->isSameAs(*data_)) {
            next = next.copyWith({.conversationLedgers = ledgersKeepingDrainedUsage({
                                      .changed = next.conversationLedgers(),
                                      .before = before->conversationLedgers(),
                                      .drained = data_->conversationLedgers(),
                                  })});
        }
    }
    // Tested after the waits above because each condition may have changed during them. No
    // co_await lies between these tests and setting `isSaving_`, so two commits cannot both get
    // past.
    if (!data_)
        throw StateError(mustLoadFirst);
    if (isLoading_)
        throw StateError(QStringLiteral("Application data cannot update while it is loading."));
    if (isSaving_)
        throw StateError(QStringLiteral("Application data is already saving."));

    isSaving_ = true;
    notifyChanged();
    // The store may be destroyed while the file is written; then the save just ends.
    const QPointer<ApplicationStateStore> alive(this);
    try {
        co_await saver_(next);
    } catch (...) {
        // `data_` still holds the old state. The save has to be finished all the same, or the flag
        // would stay set and block later ones.
        if (alive)
            finishSave();
        throw;
    }
    if (!alive)
        co_return;
    // The new state is in place before finishSave tells listeners and wakes waiting writers, so
    // they build on what was just saved.
    releaseOffUiThread(std::exchange(data_, withLaunchDebug(std::move(next))));
    finishSave();
}

ApplicationState ApplicationStateStore::withLaunchDebug(ApplicationState state) const
{
    // The file never holds the map: a loaded state lacks it, and so does a change made before it was set.
    if (!launchDebug_ || state.debug() == launchDebug_)
        return state;
    return state.copyWith({.debug = launchDebug_});
}

void ApplicationStateStore::setLaunchDebug(json::Json map)
{
    if (!map.is_object())
        throw ArgumentError(QStringLiteral("map"), QStringLiteral("must be a JSON object"));
    // Throws before `launchDebug_` is touched when nothing is loaded, so a refused call changes
    // nothing.
    const ApplicationState& current = requireData();
    launchDebug_ = std::move(map);
    // Replaces the state in memory without a save, since the map is not part of the file.
    data_ = withLaunchDebug(current);
    notifyChanged();
}

// A listener that throws must not leave the store half-way through a load or save.
void ApplicationStateStore::notifyChanged()
{
    runGuarded(QStringLiteral("application_state_store.changed"), [this] { Q_EMIT changed(); });
}

void ApplicationStateStore::finishSave()
{
    // Must come first: startUsageDrain does nothing while the flag is set.
    isSaving_ = false;
    notifyChanged();
    if (!pendingUsage_.empty())
        startUsageDrain();
    // Writers waiting for the save wake last: a drain started just now saves first, and they wait again.
    if (savingIdle_)
        std::exchange(savingIdle_, std::nullopt)->complete();
}

QCoro::Task<void> ApplicationStateStore::commitChange(std::function<ApplicationState(const ApplicationState&)> change)
{
    // `change` is applied when the write runs, not when this method is called, so it sees the
    // state left by the writes before it.
    return write([this, change = std::move(change)]() -> QCoro::Task<void> { co_await commit(change(requireData())); });
}

QCoro::Task<void> ApplicationStateStore::waitWhileSaving()
{
    // A loop, because another save may have started by the time a waiter resumes. finishSave takes
    // the completion out of the member before completing it, so a writer that has to wait again
    // makes a new one.
    while (isSaving_) {
        if (!savingIdle_)
            savingIdle_.emplace();
        const SharedCompletion<void> idle = *savingIdle_;
        co_await idle;
    }
}

QCoro::Task<void> ApplicationStateStore::awaitUsageIdle()
{
    // Tested again after each wait, since another drain may have begun in between.
    while (usageDrain_) {
        const SharedCompletion<void> drain = *usageDrain_;
        co_await drain;
    }
}

QCoro::Task<void> ApplicationStateStore::addModelUsage(ModelUsageReport report)
{
    if (report.usage.isZero())
        co_return;
    pendingUsage_.push_back(std::move(report));
    // The end of this task does not mean that the report is saved. During a save or load the
    // returned completion is already done and the report stays queued; finishSave then starts the
    // drain.
    co_await startUsageDrain();
}

SharedCompletion<void> ApplicationStateStore::startUsageDrain()
{
    if (usageDrain_)
        return *usageDrain_;
    if (isSaving_ || isLoading_ || pendingUsage_.empty())
        return completed();
    const SharedCompletion<void> drain;
    // Set before the drain runs, because the drain clears it at its end and may get there before
    // runDetached returns. For the same reason the local copy is returned, not the member.
    usageDrain_ = drain;
    runDetached(drainUsage(), QStringLiteral("application_state_store.drain_usage"));
    return drain;
}

QCoro::Task<void> ApplicationStateStore::drainUsage()
{
    const QPointer<ApplicationStateStore> alive(this);
    // All three conditions are tested again each round: reports may be added during a commit, and
    // a save or load of someone else's ends the drain early.
    while (!pendingUsage_.empty() && !isSaving_ && !isLoading_) {
        ModelUsageReport entry = std::move(pendingUsage_.front());
        pendingUsage_.pop_front();
        // Without loaded data there is no ledger to add to, so the report is dropped.
        if (!data_)
            continue;
        try {
            // Built from the newest state in each round, so that every report adds to the ones
            // saved before it.
            co_await commit(withUsage(*data_, entry), CommitKind::usage);
            if (!alive)
                co_return;
        } catch (...) {
            if (!alive)
                co_return;
            // Kept for the next drain, which the next save or usage report starts: no retry loop here.
            pendingUsage_.push_front(std::move(entry));
            // A failed report is back at the front, so the order is kept. Leaving the loop still
            // reaches the completion below, so those waiting for the drain are released.
            break;
        }
    }
    // The member is emptied before the waiters are woken; otherwise the loop in awaitUsageIdle
    // would find the finished drain again.
    std::exchange(usageDrain_, std::nullopt)->complete();
}

// Main conversations.

QCoro::Task<ConversationTurn> ApplicationStateStore::commitTutorReply(TutorReplyCommit exchange)
{
    return write([this, exchange = std::move(exchange)]() -> QCoro::Task<ConversationTurn> {
        // Waiting before the state is built lets the reply start from ledgers that already include
        // the drained usage.
        co_await awaitUsageIdle();
        StateWithTurn committed = withCommittedTutorReply(requireData(), exchange);
        co_await commit(std::move(committed.state));
        co_return committed.turn;
    });
}

QCoro::Task<void> ApplicationStateStore::recordDialectChange(DialectChange change)
{
    return commitChange([this, change = std::move(change)](const ApplicationState& state) {
        return withDialectChange(state, requireConfiguration(), change);
    });
}

QCoro::Task<void> ApplicationStateStore::clearConversation(QString tutorId, std::optional<QString> nextActivity)
{
    return write([this, tutorId = std::move(tutorId), nextActivity = std::move(nextActivity)]() -> QCoro::Task<void> {
        co_await awaitUsageIdle();
        // Reports still queued for this tutor belong to the conversation being cleared and would
        // otherwise count towards the new one. This has to follow the wait, because a running
        // drain may put a failed report back, and precede the commit, whose end starts the next
        // drain.
        std::erase_if(pendingUsage_, [&](const ModelUsageReport& entry) { return entry.tutorId == tutorId; });
        co_await commit(withClearedConversation(requireData(), tutorId, nextActivity));
    });
}

QCoro::Task<void> ApplicationStateStore::setPreConversationActivity(QString tutorId, QString activity)
{
    return commitChange([tutorId = std::move(tutorId), activity = std::move(activity)](const ApplicationState& state) {
        return withPreConversationActivity(state, tutorId, activity);
    });
}

QCoro::Task<qsizetype> ApplicationStateStore::saveDialectDetection(DialectDetection detection)
{
    return write([this, detection = std::move(detection)]() -> QCoro::Task<qsizetype> {
        co_await awaitUsageIdle();
        auto detected = withDialectDetection(requireData(), detection);
        // Nothing to record: the result is 0 cards and no save takes place.
        if (!detected)
            co_return 0;
        co_await commit(std::move(detected->state));
        co_return detected->addedCards;
    });
}

QCoro::Task<void> ApplicationStateStore::saveTutorReplyTranslation(TutorReplyTranslation translation)
{
    return write([this, translation = std::move(translation)]() -> QCoro::Task<void> {
        co_await awaitUsageIdle();
        TutorReplyTranslation trimmed = translation;
        // Throws on blank text before anything is committed, so the stored translation stays as it
        // was.
        trimmed.translation = requireText(translation.translation, QStringLiteral("translation"));
        co_await commit(withTutorReplyTranslation(requireData(), trimmed));
    });
}

// Practice conversations.

QCoro::Task<TrainingConversation> ApplicationStateStore::startOrResumeTraining(TrainingOpening opening)
{
    return write([this, opening = std::move(opening)]() -> QCoro::Task<TrainingConversation> {
        // Does not wait for a usage drain first; commit does that itself and merges the ledgers.
        TrainingStart start = resumedOrNewTraining(requireData(), opening);
        // A state comes back only when something has to be saved. Otherwise the training is
        // returned without touching the file.
        if (start.state)
            co_await commit(std::move(*start.state));
        co_return start.training;
    });
}

QCoro::Task<ConversationTurn> ApplicationStateStore::commitTrainingTutorReply(TrainingReplyCommit exchange)
{
    return write([this, exchange = std::move(exchange)]() -> QCoro::Task<ConversationTurn> {
        co_await awaitUsageIdle();
        StateWithTurn committed = withCommittedTrainingReply(requireData(), exchange);
        co_await commit(std::move(committed.state));
        co_return committed.turn;
    });
}

QCoro::Task<void> ApplicationStateStore::saveTrainingTutorReplyTranslation(TrainingReplyTranslation translation)
{
    return write([this, translation = std::move(translation)]() -> QCoro::Task<void> {
        co_await awaitUsageIdle();
        TrainingReplyTranslation trimmed = translation;
        trimmed.translation = requireText(translation.translation, QStringLiteral("translation"));
        co_await commit(withTrainingReplyTranslation(requireData(), trimmed));
    });
}

// Configuration and application flags.

QCoro::Task<void> ApplicationStateStore::saveConfiguration(UserConfiguration configuration)
{
    return commitChange([configuration = std::move(configuration)](const ApplicationState& state) {
        return state.copyWith({.userConfiguration = configuration});
    });
}

QCoro::Task<void> ApplicationStateStore::updateConfiguration(ConfigurationChange change)
{
    // This method is not a coroutine, so a missing configuration throws at the call itself, before
    // any task exists. The configuration is fetched again inside the change, because it may have
    // been replaced by the time that runs.
    requireConfiguration();
    return commitChange([this, change = std::move(change)](const ApplicationState& state) {
        return state.copyWith({.userConfiguration = change(requireConfiguration())});
    });
}

QCoro::Task<void> ApplicationStateStore::saveUserProfile(UserProfile profile)
{
    return updateConfiguration([profile = std::move(profile)](const UserConfiguration& configuration) {
        return configuration.copyWith({.userProfile = profile});
    });
}

QCoro::Task<void> ApplicationStateStore::saveSpeechInputSetup(SpeechInputSetup setup)
{
    return updateConfiguration([setup](const UserConfiguration& configuration) {
        return configuration.copyWith({.speechInputSetup = setup});
    });
}

QCoro::Task<void> ApplicationStateStore::saveVoice(EnglishDialect dialect, TutorVoiceGender gender, QString voiceId)
{
    // Likewise tested at the call, so a blank id never gets as far as a pending write.
    const QString trimmed = requireText(voiceId, QStringLiteral("voiceId"));
    return updateConfiguration([dialect, gender, trimmed](const UserConfiguration& configuration) {
        return withVoice(configuration, dialect, gender, trimmed);
    });
}

QCoro::Task<void> ApplicationStateStore::savePermissionInterruption(PermissionInterruption interruption)
{
    return commitChange([interruption](const ApplicationState& state) {
        return state.copyWith({.permissionInterruption = interruption});
    });
}

QCoro::Task<void> ApplicationStateStore::clearPermissionInterruption()
{
    return commitChange(
        [](const ApplicationState& state) { return state.copyWith({.clearPermissionInterruption = true}); });
}

QCoro::Task<void> ApplicationStateStore::saveReturnScreenId(QString screenId)
{
    const QString trimmed = requireText(screenId, QStringLiteral("screenId"));
    return commitChange(
        [trimmed](const ApplicationState& state) { return state.copyWith({.returnScreenId = trimmed}); });
}

QCoro::Task<std::optional<QString>> ApplicationStateStore::takeReturnScreenId()
{
    return write([this]() -> QCoro::Task<std::optional<QString>> {
        const ApplicationState& state = requireData();
        // Copied out because `state` refers to data that the commit replaces. The id is returned
        // only after the save that clears it; if that save fails, the error goes to the caller and
        // the id stays stored for the next take.
        std::optional<QString> screenId = state.returnScreenId();
        if (screenId) {
            ApplicationState taken = state.copyWith({.clearReturnScreenId = true});
            co_await commit(std::move(taken));
        }
        co_return screenId;
    });
}

QCoro::Task<void> ApplicationStateStore::saveUiLanguageScreenPassed()
{
    return commitChange([](const ApplicationState& state) { return state.copyWith({.uiLanguageScreenPassed = true}); });
}

} // namespace kelmora
