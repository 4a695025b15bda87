/*
 * Drives an ApplicationStateStore with scripted loads and a scripted saver, so that a test decides
 * when a load or save ends and whether it fails. A typical test opens the store, holds the disk,
 * wraps an operation in a TaskProbe and then lets the oldest save succeed or fail. It checks the
 * states handed to the saver, the current state and the recorded notifications. Changes run one at
 * a time in call order, and a drain books reported model usage between them, one save per entry.
 * Changes need a loaded state and are refused during a load.
 */
#include "app/core/state/ledger_bookkeeping.h"
#include "base/detached_task.h"
#include "tests/app/core/state/state_store_fixture.h"

#include <functional>

namespace kelmora::test {
namespace {

using namespace Qt::StringLiterals;

// The full error text, compared exactly, so that an operation failing for another reason does not
// pass as refused before the load.
const QString mustLoad = u"Application data must load before it can be updated."_s;
const QString tutor = u"maya"_s;
const QString otherTutor = u"oliver"_s;

// The count is passed separately because a turn list can also hold markers: two exchanges and one
// marker go with a count of 2.
ApplicationState stateWithTurns(const QString& tutorId, TurnList turns, qint64 count)
{
    ApplicationState::Values values;
    values.userConfiguration = configuration();
    values.conversations.insertOrAssign(tutorId, std::move(turns));
    values.completedTurnCount = count;
    return ApplicationState(std::move(values));
}

ModelUsage ledgerTotal(const ApplicationState& state, const QString& tutorId)
{
    // A missing ledger reads as zero here, so tests that care whether one exists ask
    // conversationLedgerFor() themselves.
    const auto ledger = state.conversationLedgerFor(tutorId);
    return ledger ? ledger->usageTotal() : ModelUsage::zero();
}

// The gate is taken by value, so it lives in the coroutine's own frame and stays valid when the
// caller's lambda is destroyed during the wait.
QCoro::Task<ApplicationState> emptyStateAfter(SharedCompletion<void> gate)
{
    co_await gate;
    co_return ApplicationState::empty();
}

// Loading.

class LoadTest : public StateStoreTest { };

TEST_F(LoadTest, SuccessfulLoadNotifiesAtStartAndEnd)
{
    SharedCompletion<void> release;
    // The lambda holds a copy of release, yet completing the original below wakes it, because
    // copies share one completion.
    createStore([release]() -> QCoro::Task<ApplicationState> {
        co_await release;
        co_return stateWithTurns(tutor, {exchange(u"turn-1"_s)}, 1);
    });
    auto loading = TaskProbe(store->load());
    // The load has already run up to the gate when the call returns, so its start can be seen
    // without processing events.
    EXPECT_TRUE(store->isLoading());
    EXPECT_FALSE(store->data());
    release.complete();
    ASSERT_TRUE(loading.succeeded());
    EXPECT_FALSE(store->isLoading());
    EXPECT_EQ(current().completedTurnCount(), 1);
    ASSERT_EQ(notifications.size(), 2);
    EXPECT_TRUE(notifications[0].isLoading);
    EXPECT_FALSE(notifications[0].hasData);
    EXPECT_FALSE(notifications[1].isLoading);
    EXPECT_TRUE(notifications[1].hasData);
}

TEST_F(LoadTest, FailingLoadKeepsItsErrorAndClearsItOnTheNextLoad)
{
    // Captured by reference, so one loader can fail the first time and succeed the second.
    bool failing = true;
    createStore([&failing]() -> QCoro::Task<ApplicationState> {
        if (failing)
            throw FormatError(u"$.conversations must be an object"_s);
        co_return ApplicationState::empty();
    });
    EXPECT_EQ(failureOf(store->load()), u"$.conversations must be an object"_s);
    EXPECT_FALSE(store->data());
    EXPECT_FALSE(store->isLoading());
    ASSERT_TRUE(store->loadError());
    // A failed load notifies at its start and its end just as a successful one does.
    EXPECT_EQ(notifications.size(), 2);

    failing = false;
    runCoroutine(store->load());
    EXPECT_FALSE(store->loadError());
    EXPECT_TRUE(store->data());
}

TEST_F(LoadTest, SecondLoadWhileLoadingFails)
{
    SharedCompletion<void> release;
    createStore([release]() -> QCoro::Task<ApplicationState> {
        co_await release;
        co_return ApplicationState::empty();
    });
    auto first = TaskProbe(store->load());
    // The refused call must leave the running load alone, which still completes once it is
    // released.
    EXPECT_EQ(failureOf(store->load()), u"Application data is already loading."_s);
    release.complete();
    EXPECT_TRUE(first.succeeded());
}

TEST_F(LoadTest, LoadWhileSavingFails)
{
    open();
    // Keeps the save open, so the store is still saving when the load is tried.
    disk.hold();
    auto saving = TaskProbe(store->saveUiLanguageScreenPassed());
    EXPECT_EQ(failureOf(store->load()), u"Application data cannot load while it is saving."_s);
    disk.succeedOldest();
    EXPECT_TRUE(saving.succeeded());
    EXPECT_TRUE(current().uiLanguageScreenPassed());
}

TEST_F(LoadTest, AnUpdateDuringAReloadFails)
{
    SharedCompletion<void> release;
    int loads = 0;
    createStore([&loads, release]() -> QCoro::Task<ApplicationState> {
        // The first load ends at once and the second waits at the gate, which gives a store that
        // has data and is loading again.
        if (++loads > 1)
            co_await release;
        co_return ApplicationState::empty();
    });
    runCoroutine(store->load());
    auto reloading = TaskProbe(store->load());
    // Refused even though a loaded state is there: the reload is about to replace it, and an
    // update built on the old one would be lost or would undo the reload.
    EXPECT_EQ(failureOf(store->saveUiLanguageScreenPassed()), u"Application data cannot update while it is loading."_s);
    EXPECT_EQ(disk.count(), 0);
    release.complete();
    EXPECT_TRUE(reloading.succeeded());
}

// Every operation that reads the state in its action fails before the first load, and saves nothing.
struct BeforeLoadCase {
    // Also becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores.
    const char* name;
    std::function<QCoro::Task<void>(ApplicationStateStore&)> operation;
    // GoogleTest finds this by argument-dependent lookup and prints the name instead of the
    // object's raw bytes.
    friend void PrintTo(const BeforeLoadCase& c, std::ostream* out) { *out << c.name; }
};

class BeforeLoadTest : public StateStoreTest, public ::testing::WithParamInterface<BeforeLoadCase> { };

TEST_P(BeforeLoadTest, FailsWithTheLoadFirstError)
{
    createStore([]() -> QCoro::Task<ApplicationState> { co_return ApplicationState::empty(); });
    // The refusal arrives through the task and not as an exception from the call itself.
    EXPECT_EQ(failureOf(GetParam().operation(*store)), mustLoad);
    EXPECT_EQ(disk.count(), 0);
    // A refused operation must not announce a save that never starts.
    EXPECT_TRUE(notifications.isEmpty());
}

template<typename T>
QCoro::Task<void> ignoringResult(QCoro::Task<T> task)
{
    // Drops the value alone: a failure of the awaited task is thrown again here and reaches the
    // caller.
    co_await task;
}

INSTANTIATE_TEST_SUITE_P(
    Operations, BeforeLoadTest,
    ::testing::Values(
        BeforeLoadCase{"commitTutorReply",
                       [](ApplicationStateStore& s) {
                           return ignoringResult(s.commitTutorReply({.tutorId = tutor,
                                                                     .learnerMessage = u"Hi"_s,
                                                                     .inputChannel = LearnerInputChannel::typed,
                                                                     .reply = reply(),
                                                                     .usage = usage(1)}));
                       }},
        BeforeLoadCase{"recordDialectChange",
                       [](ApplicationStateStore& s) {
                           return s.recordDialectChange(
                               {.tutorId = tutor, .dialect = EnglishDialect::uk, .markerText = u"marker"_s});
                       }},
        BeforeLoadCase{"clearConversation", [](ApplicationStateStore& s) { return s.clearConversation(tutor); }},
        BeforeLoadCase{"setPreConversationActivity",
                       [](ApplicationStateStore& s) { return s.setPreConversationActivity(tutor, u"Baking"_s); }},
        BeforeLoadCase{"saveDialectDetection",
                       [](ApplicationStateStore& s) {
                           // Nothing is loaded, so the named turn cannot exist either. The check
                           // for loaded data has to come before any search for the turn, or a
                           // different error would appear.
                           return ignoringResult(s.saveDialectDetection(
                               {.tutorId = tutor, .turnId = u"turn-1"_s, .learnerMessages = {u"Hi"_s}, .pairs = {}}));
                       }},
        BeforeLoadCase{"saveTutorReplyTranslation",
                       [](ApplicationStateStore& s) {
                           return s.saveTutorReplyTranslation({.tutorId = tutor,
                                                               .turnId = u"turn-1"_s,
                                                               .languageTag = u"pl"_s,
                                                               .translation = u"Cześć"_s,
                                                               .usage = usage(1)});
                       }},
        BeforeLoadCase{"startOrResumeTraining",
                       [](ApplicationStateStore& s) {
                           return ignoringResult(s.startOrResumeTraining(
                               {.tutorId = tutor, .sourceTurnId = u"turn-1"_s, .openingMessage = u"Let's practise"_s}));
                       }},
        BeforeLoadCase{
            "commitTrainingTutorReply",
            [](ApplicationStateStore& s) {
                return ignoringResult(s.commitTrainingTutorReply(
                    {.tutorId = tutor, .sourceTurnId = u"turn-1"_s, .learnerMessage = u"Hi"_s, .reply = reply()}));
            }},
        BeforeLoadCase{"saveTrainingTutorReplyTranslation",
                       [](ApplicationStateStore& s) {
                           return s.saveTrainingTutorReplyTranslation({.tutorId = tutor,
                                                                       .sourceTurnId = u"turn-1"_s,
                                                                       .turnId = u"turn-2"_s,
                                                                       .languageTag = u"pl"_s,
                                                                       .translation = u"Cześć"_s});
                       }},
        BeforeLoadCase{"saveConfiguration",
                       [](ApplicationStateStore& s) { return s.saveConfiguration(configuration()); }},
        BeforeLoadCase{
            "savePermissionInterruption",
            [](ApplicationStateStore& s) { return s.savePermissionInterruption(PermissionInterruption::microphone); }},
        BeforeLoadCase{"clearPermissionInterruption",
                       [](ApplicationStateStore& s) { return s.clearPermissionInterruption(); }},
        BeforeLoadCase{"saveReturnScreenId",
                       [](ApplicationStateStore& s) { return s.saveReturnScreenId(u"welcome"_s); }},
        BeforeLoadCase{"takeReturnScreenId",
                       [](ApplicationStateStore& s) { return ignoringResult(s.takeReturnScreenId()); }},
        BeforeLoadCase{"saveUiLanguageScreenPassed",
                       [](ApplicationStateStore& s) { return s.saveUiLanguageScreenPassed(); }}),
    [](const auto& info) { return std::string(info.param.name); });

// The write chain and its commits.

class WriteChainTest : public StateStoreTest { };

TEST_F(WriteChainTest, ACommitNotifiesTwiceAndShowsTheStateOnlyOnceSaved)
{
    open();
    disk.hold();
    auto saving = TaskProbe(store->setPreConversationActivity(tutor, u"Baking"_s));
    ASSERT_EQ(notifications.size(), 1);
    EXPECT_TRUE(notifications[0].isSaving);
    // While the save is open the saver already has the new state, but readers still get the old
    // one.
    EXPECT_FALSE(current().preConversationActivityFor(tutor));
    EXPECT_EQ(disk.last().preConversationActivityFor(tutor), u"Baking"_s);

    disk.succeedOldest();
    ASSERT_TRUE(saving.succeeded());
    ASSERT_EQ(notifications.size(), 2);
    EXPECT_FALSE(notifications[1].isSaving);
    // The state that was handed to the saver is the one that becomes current.
    EXPECT_TRUE(current().isSameAs(disk.last()));
}

TEST_F(WriteChainTest, OperationsRunInCallOrderAndAFailureDoesNotBlockTheNext)
{
    open();
    disk.hold();
    auto first = TaskProbe(store->setPreConversationActivity(tutor, u"Baking"_s));
    auto second = TaskProbe(store->setPreConversationActivity(otherTutor, u"Reading"_s));
    auto third = TaskProbe(store->saveUiLanguageScreenPassed());
    // The second and third operations wait in the chain, so one save has reached the disk.
    EXPECT_EQ(disk.count(), 1);

    // Ending the first save, even with a failure, starts the second at once.
    disk.failOldest();
    EXPECT_EQ(first.failureText(), ScriptedStateSaver::diskFull().text());
    EXPECT_FALSE(current().preConversationActivityFor(tutor));
    ASSERT_EQ(disk.count(), 2);
    // The second change starts from the state as it was, without the failed one.
    EXPECT_FALSE(disk.last().preConversationActivityFor(tutor));
    EXPECT_EQ(disk.last().preConversationActivityFor(otherTutor), u"Reading"_s);

    // This ends the second save and starts the third, which the next line ends.
    disk.succeedOldest();
    disk.succeedOldest();
    EXPECT_TRUE(second.succeeded());
    EXPECT_TRUE(third.succeeded());
    EXPECT_EQ(current().preConversationActivityFor(otherTutor), u"Reading"_s);
    EXPECT_TRUE(current().uiLanguageScreenPassed());
    // Three operations with a start and an end each; the failed one counts too.
    EXPECT_EQ(notifications.size(), 6);
}

TEST_F(WriteChainTest, AFailedSaveLeavesTheStateAndTheNextSaveWorks)
{
    open(stateWithTurns(tutor, {exchange(u"turn-1"_s)}, 1));
    // Kept as a copy to show that the failed clear left the state unchanged as a whole and not
    // merely its turns.
    const ApplicationState before = current();
    disk.failEverySave();
    EXPECT_EQ(failureOf(store->clearConversation(tutor)), ScriptedStateSaver::diskFull().text());
    EXPECT_TRUE(current().isSameAs(before));
    EXPECT_FALSE(store->isSaving());
    EXPECT_EQ(notifications.size(), 2);

    disk.failEverySave(false);
    runCoroutine(store->clearConversation(tutor));
    EXPECT_TRUE(current().conversationFor(tutor).isEmpty());
}

TEST_F(WriteChainTest, AThrowingListenerNeitherStallsTheChainNorReachesTheCaller)
{
    open();
    int reported = 0;
    // The sink is shared by the whole process and captures a local variable, so it has to be reset
    // before the test returns.
    setDetachedErrorSink([&](std::exception_ptr, const QString&) { ++reported; });
    const QMetaObject::Connection throwing = QObject::connect(store.get(), &ApplicationStateStore::changed,
                                                              [] { throw std::runtime_error("listener failed"); });

    runCoroutine(store->setPreConversationActivity(tutor, u"Baking"_s));
    runCoroutine(store->saveUiLanguageScreenPassed());

    QObject::disconnect(throwing);
    setDetachedErrorSink({});
    EXPECT_FALSE(store->isSaving());
    EXPECT_EQ(current().preConversationActivityFor(tutor), u"Baking"_s);
    EXPECT_TRUE(current().uiLanguageScreenPassed());
    // Two operations notify twice each and the listener throws every time, so 2 x 2 errors reach
    // the sink and none reaches the callers.
    EXPECT_EQ(reported, 4);
}

// The store may go while a save or a load is under way: when that work ends, nothing of the
// store is touched (under valgrind or ASan a use after free shows here).
struct OrphanedWork {
    const char* name;
    bool drainSave; // the save in flight is the usage drain's, otherwise a change's
    bool saveFails;
};

class OrphanedWorkTest : public StateStoreTest, public ::testing::WithParamInterface<OrphanedWork> { };

TEST_P(OrphanedWorkTest, EndsWithoutTouchingTheDestroyedStore)
{
    open();
    disk.hold();
    // The store is idle, so either operation goes straight to the saver and is the one save held
    // there.
    auto started = GetParam().drainSave ? TaskProbe(store->addModelUsage({.tutorId = tutor, .usage = usage(1)}))
                                        : TaskProbe(store->setPreConversationActivity(tutor, u"Baking"_s));
    // Queued behind the save: a drain would start when it ends.
    const auto queued = TaskProbe(store->addModelUsage({.tutorId = otherTutor, .usage = usage(2)}));
    auto behind = TaskProbe(store->saveUiLanguageScreenPassed());
    ASSERT_EQ(disk.waiting(), 1);
    // From here on the held save is the one thing still running, and its end must not reach back
    // into the store.
    store.reset();
    if (GetParam().saveFails)
        disk.failOldest();
    else
        disk.succeedOldest();
    // Still one save: neither the queued usage nor the change behind it starts once the store is
    // gone.
    EXPECT_EQ(disk.count(), 1);
    EXPECT_EQ(disk.waiting(), 0);
    EXPECT_FALSE(behind.succeeded());
    if (!GetParam().drainSave) {
        // The caller of a change still learns how its save ended, although the store no longer
        // exists.
        EXPECT_EQ(started.failed(), GetParam().saveFails);
    }
}

INSTANTIATE_TEST_SUITE_P(Saves, OrphanedWorkTest,
                         ::testing::Values(OrphanedWork{"changeSaved", false, false},
                                           OrphanedWork{"changeFailed", false, true},
                                           OrphanedWork{"drainSaved", true, false},
                                           OrphanedWork{"drainFailed", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoadTest, ALoadEndingAfterTheStoreIsGoneTouchesNothing)
{
    SharedCompletion<void> loaded;
    // Deliberately a plain lambda that calls a coroutine. The captures of a coroutine lambda live
    // in the lambda object, which may go with the store, while the gate here is copied into the
    // coroutine's frame.
    createStore([loaded] { return emptyStateAfter(loaded); });
    auto loading = TaskProbe(store->load());
    store.reset();
    loaded.complete();
    // Lets continuations that were posted to the event loop run, so that a late access to the
    // store would happen inside this test.
    runPendingEvents();
    // Asks only that the task ends, not whether it ends with success or failure.
    EXPECT_TRUE(loading.isDone());
}

// Model usage and its drain.

class UsageDrainTest : public StateStoreTest { };

TEST_F(UsageDrainTest, ZeroUsageQueuesAndSavesNothing)
{
    open();
    auto adding = TaskProbe(store->addModelUsage({.tutorId = tutor, .usage = ModelUsage::zero()}));
    EXPECT_TRUE(adding.succeeded());
    EXPECT_EQ(disk.count(), 0);
    EXPECT_TRUE(notifications.isEmpty());
    EXPECT_FALSE(current().conversationLedgerFor(tutor));
}

TEST_F(UsageDrainTest, EachEntryIsItsOwnCommitAndTheReportCompletesWithTheDrain)
{
    open();
    disk.hold();
    auto adding = TaskProbe(store->addModelUsage({.tutorId = tutor, .usage = usage(5)}));
    // On an idle store the report starts the drain itself and so waits for its save. Reports made
    // while another save runs complete at once.
    EXPECT_FALSE(adding.isDone());
    EXPECT_EQ(disk.count(), 1);
    disk.succeedOldest();
    EXPECT_TRUE(adding.succeeded());
    EXPECT_EQ(ledgerTotal(current(), tutor), usage(5));
    EXPECT_EQ(notifications.size(), 2);
}

TEST_F(UsageDrainTest, ReportsDuringACommitAreBookedAfterItOneSaveEachInOrder)
{
    open(stateWithTurns(tutor, {exchange(u"turn-1"_s)}, 1));
    disk.hold();
    auto committing = TaskProbe(store->setPreConversationActivity(tutor, u"Baking"_s));
    std::vector<TaskProbe<void>> reports;
    // Powers of two make each running total tell which entries are in it: 1, then 1 + 2 = 3, then
    // 3 + 4 = 7.
    for (qint64 tokens : {1, 2, 4})
        reports.push_back(TaskProbe(store->addModelUsage({.tutorId = tutor, .usage = usage(tokens)})));
    // No drain can start while a save runs: the reports complete at once and stay queued.
    for (const auto& report : reports)
        EXPECT_TRUE(report.succeeded());
    EXPECT_EQ(disk.count(), 1);
    auto queued = TaskProbe(store->saveUiLanguageScreenPassed());

    disk.succeedOldest();
    EXPECT_TRUE(committing.succeeded());
    // Three usage entries and the queued change make four saves, five with the commit that was
    // ended above.
    for (int save = 0; save < 4; ++save)
        disk.succeedOldest();
    ASSERT_EQ(disk.count(), 5);
    // Index 0 is the state of the commit itself; the drain's saves start at 1.
    EXPECT_EQ(ledgerTotal(disk.states()[1], tutor), usage(1));
    EXPECT_EQ(ledgerTotal(disk.states()[2], tutor), usage(3));
    EXPECT_EQ(ledgerTotal(disk.states()[3], tutor), usage(7));
    // The write queued behind the commit saves after the drain, keeping what it booked.
    EXPECT_TRUE(queued.succeeded());
    EXPECT_TRUE(disk.last().uiLanguageScreenPassed());
    EXPECT_EQ(ledgerTotal(disk.last(), tutor), usage(7));
    EXPECT_EQ(current().preConversationActivityFor(tutor), u"Baking"_s);
    // Five saves with a start and an end notification each.
    EXPECT_EQ(notifications.size(), 10);
}

// One kind of report and the figures it must raise. The total has no flag because it grows for
// every kind.
struct UsageKindCase {
    const char* name;
    std::optional<QString> turnId;
    bool conversationOnly;
    bool addsToLastTurn;
    bool addsToOpenExchange;
    friend void PrintTo(const UsageKindCase& c, std::ostream* out) { *out << c.name; }
};

class UsageKindTest : public StateStoreTest, public ::testing::WithParamInterface<UsageKindCase> { };

TEST_P(UsageKindTest, TotalAlwaysGrowsTheOtherFiguresByKind)
{
    const auto& c = GetParam();
    ApplicationState::Values values;
    // The list ends with a marker, so the last exchange turn is turn-2 and not the last entry.
    values.conversations.insertOrAssign(tutor, {exchange(u"turn-1"_s), exchange(u"turn-2"_s), marker(u"variant-3"_s)});
    // Each figure has its own decimal place, so adding 1000 gives 1100, 1010 or 1001 and a sum
    // booked to the wrong figure stands out.
    values.conversationLedgers.insertOrAssign(
        tutor, ledger({.usageTotal = usage(100), .usageLastTurn = usage(10), .usageOpenExchange = usage(1)}));
    values.completedTurnCount = 2;
    open(ApplicationState(std::move(values)));

    runCoroutine(store->addModelUsage(
        {.tutorId = tutor, .usage = usage(1000), .turnId = c.turnId, .conversationOnly = c.conversationOnly}));
    const auto booked = current().conversationLedgerFor(tutor);
    ASSERT_TRUE(booked);
    EXPECT_EQ(booked->usageTotal(), usage(1100));
    EXPECT_EQ(booked->usageLastTurn(), c.addsToLastTurn ? usage(1010) : usage(10));
    EXPECT_EQ(booked->usageOpenExchange(), c.addsToOpenExchange ? usage(1001) : usage(1));
}

// Usage without a turn goes to the open exchange unless conversationOnly holds it back. Usage with
// a turn id counts for the last turn if it names the last exchange; an older turn or a marker
// raises the total alone. The last case shows that conversationOnly does not stop usage for the
// last turn.
INSTANTIATE_TEST_SUITE_P(Kinds, UsageKindTest,
                         ::testing::Values(UsageKindCase{"lastExchangeTurn", u"turn-2"_s, false, true, false},
                                           UsageKindCase{"olderTurn", u"turn-1"_s, false, false, false},
                                           UsageKindCase{"markerId", u"variant-3"_s, false, false, false},
                                           UsageKindCase{"noTurn", std::nullopt, false, false, true},
                                           UsageKindCase{"conversationOnly", std::nullopt, true, false, false},
                                           UsageKindCase{"conversationOnlyForLastTurn", u"turn-2"_s, true, true,
                                                         false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UsageDrainTest, UsageForATutorWithoutLedgerCreatesOneFromItsExchangeTurns)
{
    open(stateWithTurns(tutor, {exchange(u"turn-1"_s), marker(u"variant-2"_s), exchange(u"turn-2"_s)}, 2));
    runCoroutine(store->addModelUsage({.tutorId = tutor, .usage = usage(3)}));
    const auto created = current().conversationLedgerFor(tutor);
    ASSERT_TRUE(created);
    // Two exchange turns already lie behind, so the new ledger counts from the third; the marker
    // between them does not move that number.
    EXPECT_EQ(created->usageFromTurn(), 3);
    EXPECT_EQ(created->usageOpenExchange(), usage(3));
}

TEST_F(UsageDrainTest, AChangeCommittedDuringADrainKeepsTheDrainedLedgers)
{
    open(stateWithTurns(tutor, {exchange(u"turn-1"_s)}, 1));
    disk.hold();
    // Starts the drain, whose save is held. The second report and the change then queue up behind
    // it.
    auto firstReport = TaskProbe(store->addModelUsage({.tutorId = tutor, .usage = usage(1)}));
    auto secondReport = TaskProbe(store->addModelUsage({.tutorId = otherTutor, .usage = usage(2)}));
    auto change = TaskProbe(
        store->recordDialectChange({.tutorId = tutor, .dialect = EnglishDialect::uk, .markerText = u"Now British"_s}));
    disk.succeedOldest(); // first usage: the change starts and waits for the drain
    EXPECT_EQ(disk.count(), 2);
    disk.succeedOldest(); // second usage: the drain ends, the change saves
    EXPECT_TRUE(firstReport.succeeded());
    EXPECT_TRUE(secondReport.succeeded());
    ASSERT_EQ(disk.count(), 3);
    disk.succeedOldest();
    ASSERT_TRUE(change.succeeded());
    EXPECT_EQ(ledgerTotal(current(), tutor), usage(1));
    // The change began before this usage was booked, so it has to take over the drained ledger.
    // Saving its own older copy would erase the entry.
    EXPECT_EQ(ledgerTotal(current(), otherTutor), usage(2));
    EXPECT_EQ(current().conversationFor(tutor).back().id, u"variant-2"_s);
    EXPECT_EQ(current().userConfiguration()->currentEnglishDialect, EnglishDialect::uk);
}

TEST_F(UsageDrainTest, UsageBeforeTheFirstLoadIsDropped)
{
    createStore([]() -> QCoro::Task<ApplicationState> { co_return ApplicationState::empty(); });
    // Unlike the operations in BeforeLoadTest this completes without an error, although there is
    // no state to book into.
    runCoroutine(store->addModelUsage({.tutorId = tutor, .usage = usage(1)}));
    runCoroutine(store->load());
    runCoroutine(store->saveUiLanguageScreenPassed());
    EXPECT_FALSE(current().conversationLedgerFor(tutor));
    // The one save belongs to the change. An entry kept from before the load would have caused a
    // second one.
    EXPECT_EQ(disk.count(), 1);
}

TEST_F(UsageDrainTest, AnEntryWhoseSaveFailsWaitsForTheNextCommitWithoutRetrying)
{
    open();
    disk.hold();
    auto report = TaskProbe(store->addModelUsage({.tutorId = tutor, .usage = usage(7)}));
    disk.failOldest();
    // The report completes as usual; the entry is kept, and nothing retries it by itself.
    EXPECT_TRUE(report.succeeded());
    EXPECT_EQ(disk.count(), 1);
    EXPECT_EQ(disk.waiting(), 0);
    EXPECT_FALSE(current().conversationLedgerFor(tutor));

    auto change = TaskProbe(store->setPreConversationActivity(tutor, u"Baking"_s));
    // Ends the change's own save, the second in all. That end starts a new drain, and the third
    // save books the kept usage of 7.
    disk.succeedOldest();
    EXPECT_TRUE(change.succeeded());
    ASSERT_EQ(disk.count(), 3);
    disk.succeedOldest();
    EXPECT_EQ(ledgerTotal(current(), tutor), usage(7));
    EXPECT_EQ(current().preConversationActivityFor(tutor), u"Baking"_s);
}

TEST_F(UsageDrainTest, AKeptEntryGoesBeforeLaterReportsInArrivalOrder)
{
    open(stateWithTurns(tutor, {exchange(u"turn-1"_s)}, 1));
    disk.failEverySave();
    runCoroutine(store->addModelUsage({.tutorId = tutor, .usage = usage(1)}));
    disk.failEverySave(false);
    runCoroutine(store->addModelUsage({.tutorId = tutor, .usage = usage(2), .turnId = u"turn-1"_s}));
    // The failed attempt, its repeat and the new report. The second report therefore triggers the
    // kept entry as well.
    ASSERT_EQ(disk.count(), 3);
    // The repeat is saved first and holds a total of 1; the later report comes on top of it.
    EXPECT_EQ(ledgerTotal(disk.states()[1], tutor), usage(1));
    const auto booked = current().conversationLedgerFor(tutor);
    EXPECT_EQ(booked->usageTotal(), usage(3));
    // The first report named no turn and goes to the open exchange, while the second named the
    // last turn. The kept entry has not lost its kind.
    EXPECT_EQ(booked->usageOpenExchange(), usage(1));
    EXPECT_EQ(booked->usageLastTurn(), usage(2));
}

TEST_F(UsageDrainTest, ClearingAConversationDropsItsKeptUsageOnly)
{
    open(stateWithTurns(tutor, {exchange(u"turn-1"_s)}, 1));
    disk.failEverySave();
    // Both reports complete although their saves fail, which leaves one kept entry for each tutor.
    runCoroutine(store->addModelUsage({.tutorId = tutor, .usage = usage(1)}));
    runCoroutine(store->addModelUsage({.tutorId = otherTutor, .usage = usage(2)}));
    disk.failEverySave(false);
    runCoroutine(store->clearConversation(tutor));
    // A further change queues behind the drain that follows the clear, so the other tutor's usage
    // is booked by the time of the checks.
    runCoroutine(store->saveUiLanguageScreenPassed());
    // The kept entry has to go with the conversation, or the next drain would create a new ledger
    // for a conversation that was just cleared.
    EXPECT_FALSE(current().conversationLedgerFor(tutor));
    EXPECT_EQ(ledgerTotal(current(), otherTutor), usage(2));
}

TEST(LedgerMergeTest, AChangedLedgerWinsAndEveryOtherTakesTheDrainedOne)
{
    // The four keys cover the cases of the merge: the change and the drain both touched a, the
    // drain alone touched b, the drain added c, and the change removed d.
    const ConversationLedger beforeA = ledger({.usageTotal = usage(1)});
    const ConversationLedger beforeB = ledger({.usageTotal = usage(2)});
    const ConversationLedger changedA = beforeA.copyWith({.historyWindowStart = 4});
    const ConversationLedger drainedA = beforeA.copyWith({.usageTotal = usage(10)});
    const ConversationLedger drainedB = beforeB.copyWith({.usageTotal = usage(20)});
    const ConversationLedger drainedC = ledger({.usageTotal = usage(30)});
    const ConversationLedger beforeD = ledger({.usageTotal = usage(4)});

    OrderedMap<ConversationLedger> before{{u"a"_s, beforeA}, {u"b"_s, beforeB}, {u"d"_s, beforeD}};
    OrderedMap<ConversationLedger> changed{{u"a"_s, changedA}, {u"b"_s, beforeB}}; // the change removed d
    OrderedMap<ConversationLedger> drained{
        {u"a"_s, drainedA}, {u"b"_s, drainedB}, {u"d"_s, beforeD}, {u"c"_s, drainedC}};

    const auto merged = ledgersKeepingDrainedUsage({.changed = changed, .before = before, .drained = drained});
    // The drained map still holds d, but its absence from the changed map means that it was
    // removed, so it must not come back. The new c goes behind the keys of the changed map.
    EXPECT_EQ(merged.keys(), (QStringList{u"a"_s, u"b"_s, u"c"_s}));
    // When both sides touched a ledger the change's version is taken whole: a keeps its total of 1
    // with the new window start, and the drained total of 10 is not merged in.
    EXPECT_TRUE(merged.find(u"a"_s)->isSameAs(changedA));
    EXPECT_TRUE(merged.find(u"b"_s)->isSameAs(drainedB));
    EXPECT_TRUE(merged.find(u"c"_s)->isSameAs(drainedC));
}

// The launch-debug map of a visual capture.

class LaunchDebugTest : public StateStoreTest {
protected:
    // Pairs that begin with a string make a JSON object, the one kind of value that
    // setLaunchDebug() accepts.
    const json::Json map{{"OnboardingScreen.presentation", "summary"},
                         {"ConversationScreen.dailyRemainingSeconds", 90}};
};

TEST_F(LaunchDebugTest, SettingTheMapNotifiesAndSavesNothing)
{
    open(stateWithTurns(tutor, {exchange(u"turn-1"_s)}, 1));
    // A plain call and not a task: the map is in the current state as soon as it returns.
    store->setLaunchDebug(map);

    ASSERT_TRUE(current().debug());
    EXPECT_EQ(*current().debug(), map);
    EXPECT_EQ(current().completedTurnCount(), 1);
    EXPECT_EQ(disk.count(), 0);
    // One notification instead of a pair, since there is no save with a start and an end.
    ASSERT_EQ(notifications.size(), 1);
    EXPECT_FALSE(notifications[0].isSaving);
    EXPECT_TRUE(notifications[0].hasData);
}

TEST_F(LaunchDebugTest, TheMapOutlivesSavesAndReloads)
{
    open();
    store->setLaunchDebug(map);
    runCoroutine(store->saveUiLanguageScreenPassed());
    EXPECT_TRUE(current().uiLanguageScreenPassed());
    EXPECT_EQ(current().debug(), map);

    // A reload replaces the state, so the store has to carry the map over to the new one.
    runCoroutine(store->load());
    EXPECT_EQ(current().debug(), map);
}

TEST_F(LaunchDebugTest, ASaveThatBeganBeforeTheMapKeepsIt)
{
    open();
    disk.hold();
    auto saving = TaskProbe(store->saveUiLanguageScreenPassed());
    // Gives the operation a chance to reach the saver, so that the state being saved was built
    // before the map is set.
    runPendingEvents();
    ASSERT_EQ(disk.waiting(), 1);
    store->setLaunchDebug(map);
    disk.succeedOldest();

    ASSERT_TRUE(saving.succeeded());
    EXPECT_TRUE(current().uiLanguageScreenPassed());
    // The state that was just saved becomes current and was built without the map, so the map has
    // to be put on again when the save ends.
    EXPECT_EQ(current().debug(), map);
}

TEST_F(LaunchDebugTest, IsRefusedBeforeTheFirstLoadAndForAnythingButAnObject)
{
    createStore([]() -> QCoro::Task<ApplicationState> { co_return ApplicationState::empty(); });
    // Thrown straight from the call, as no task is there to carry the error.
    EXPECT_THROW(store->setLaunchDebug(map), StateError);

    runCoroutine(store->load());
    // Removes the notifications of the load, so the check at the end covers the refused calls
    // alone.
    notifications.clear();
    // An array, a string and null: a value can be valid JSON and still be refused.
    for (const json::Json& notAnObject : {json::Json::array({1}), json::Json("summary"), json::Json()})
        EXPECT_THROW(store->setLaunchDebug(notAnObject), ArgumentError) << notAnObject.dump();
    EXPECT_FALSE(current().debug());
    EXPECT_TRUE(notifications.isEmpty());
}

} // namespace
} // namespace kelmora::test
