/*
 * Checks how PermissionRecoveryController decides at start-up whether a missing permission
 * interrupts the user, and how it reports, stores and resolves that interruption. A test first
 * calls load() to fill the state store, then builds a controller on it and scripts the permission
 * statuses. Results are read from the controller, the store, the journal file and the list of
 * permission calls, which shows which statuses were read and which settings were opened.
 */
#include "app/core/diagnostics/product_error_journal.h"
#include "app/core/diagnostics/product_error_reporter.h"
#include "app/core/state/application_state_store.h"
#include "app/speech/input/permission_recovery_controller.h"
#include "app/speech/input/speech_input_service.h"
#include "tests/support/failure_of.h"
#include "tests/support/file_lines.h"
#include "tests/support/pending_events.h"
#include "tests/support/qt_printers.h"
#include "tests/support/run_coroutine.h"
#include "tests/support/scripted_speech_input_world.h"
#include "tests/support/scripted_state_saver.h"
#include "tests/support/speech_input_fakes.h"
#include "tests/support/task_probe.h"
#include "tests/support/temporary_app_support.h"
#include "tests/support/virtual_clock.h"

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

class PermissionRecoveryControllerTest : public ::testing::Test, protected ScriptedSpeechInputWorld {
protected:
    // The reporter is initialised before any test body runs, because the tests read the journal
    // entries that the controller writes through it.
    PermissionRecoveryControllerTest() { runCoroutine(reporter.initialize(clock)); }

    // Creates the store, so it has to run before a controller is built or persisted() is called.
    // An absent configuration stands for a first start, in which checkStartup() reads no
    // permission status.
    void load(std::optional<PermissionInterruption> saved, bool configured)
    {
        ApplicationState::Values values;
        values.permissionInterruption = saved;
        if (configured)
            values.userConfiguration = UserConfiguration{};
        const ApplicationState initial(values);
        // The loader keeps its own copy of the state, so it does not depend on this function's
        // local variables.
        store = std::make_unique<ApplicationStateStore>(
            [initial]() -> QCoro::Task<ApplicationState> { co_return initial; }, saver.saver());
        runCoroutine(store->load());
    }

    // Reads the store's current data, not what the saver received.
    std::optional<PermissionInterruption> persisted() const { return store->data()->permissionInterruption(); }
    QList<QByteArray> journal() const { return fileLines(support.kelmoraFile(ProductErrorJournal::fileName)); }

    TemporaryAppSupport support;
    ProductErrorReporter reporter;
    test::ScriptedStateSaver saver;
    std::unique_ptr<ApplicationStateStore> store;
};

TEST_F(PermissionRecoveryControllerTest, AResolvedConversationInterruptionIsClearedAtStartUp)
{
    load(PermissionInterruption::conversation, true);
    PermissionRecoveryController atStart{{.store = *store, .speechInput = speechInput, .reporter = reporter}};
    // The permissions stay at the scripted defaults, under which a saved conversation interruption
    // counts as resolved.
    runCoroutine(atStart.checkStartup());
    EXPECT_FALSE(atStart.interruption());
    EXPECT_FALSE(persisted());
}

TEST_F(PermissionRecoveryControllerTest, ADeniedMicrophoneAtStartUpIsReportedPersistedAndJournalled)
{
    load(std::nullopt, true);
    PermissionRecoveryController atStart{{.store = *store, .speechInput = speechInput, .reporter = reporter}};
    int changes = 0;
    QObject::connect(&atStart, &PermissionRecoveryController::changed, [&] { ++changes; });
    // The status is set after the controller is built, which works because construction reads
    // none: the call list below holds a single read.
    permissions.microphone = AudioPermissionStatus::denied;
    runCoroutine(atStart.checkStartup());
    EXPECT_EQ(atStart.interruption(), PermissionInterruption::microphone);
    EXPECT_EQ(persisted(), PermissionInterruption::microphone);
    EXPECT_EQ(changes, 1);
    ASSERT_EQ(journal().size(), 1);
    // The journal line is compared as raw text, so the order of these fields is part of the check.
    EXPECT_TRUE(journal()[0].contains(
        R"("category":"microphone","macos_status":"denied","stage":"microphone","source":"startup")"));
    // A denied microphone settles the outcome, so the speech recognition status is not read at
    // all.
    EXPECT_EQ(permissions.calls, QStringList{QStringLiteral("microphonePermissionStatus")});
}

// One row of the start-up decision: the saved state and the two statuses go in, the interruption
// in the store afterwards comes out. statusReads counts the permission calls and so shows how far
// the check went: 0 without a configuration, 1 if the microphone decides, 2 if speech recognition
// is read too.
struct StartupCase {
    const char* label;
    std::optional<PermissionInterruption> saved;
    bool configured;
    AudioPermissionStatus microphone;
    AudioPermissionStatus speechRecognition;
    std::optional<PermissionInterruption> expected;
    qsizetype statusReads;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the label for a failing
// row instead of the raw bytes of the struct.
void PrintTo(const StartupCase& testCase, std::ostream* out)
{
    *out << testCase.label;
}

// The base fixture already derives from Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class StartupCheckTest : public PermissionRecoveryControllerTest, public ::testing::WithParamInterface<StartupCase> { };

TEST_P(StartupCheckTest, DecidesFromTheStatuses)
{
    const StartupCase& testCase = GetParam();
    load(testCase.saved, testCase.configured);
    PermissionRecoveryController atStart{{.store = *store, .speechInput = speechInput, .reporter = reporter}};
    permissions.microphone = testCase.microphone;
    permissions.speechRecognition = testCase.speechRecognition;
    runCoroutine(atStart.checkStartup());
    EXPECT_EQ(persisted(), testCase.expected);
    EXPECT_EQ(permissions.calls.size(), testCase.statusReads);
}

using Interruption = PermissionInterruption;
using Status = AudioPermissionStatus;

// The microphone is judged first. Undetermined or restricted, it keeps what was saved, even an
// interruption of another kind. Authorised, it clears a saved microphone interruption and stops
// there, although speech recognition is denied in that row. Otherwise the speech status is read:
// denied is stored as a new interruption, while undetermined clears a saved speech interruption
// but not a conversation one.
INSTANTIATE_TEST_SUITE_P(
    Statuses, StartupCheckTest,
    ::testing::Values(StartupCase{"first start reads nothing", std::nullopt, false, Status::denied, Status::denied,
                                  std::nullopt, 0},
                      StartupCase{"microphone undetermined keeps the saved one", Interruption::microphone, true,
                                  Status::notDetermined, Status::authorized, Interruption::microphone, 1},
                      StartupCase{"restricted microphone keeps the saved kind", Interruption::speechRecognition, true,
                                  Status::restricted, Status::authorized, Interruption::speechRecognition, 1},
                      StartupCase{"granted microphone resolves its interruption", Interruption::microphone, true,
                                  Status::authorized, Status::denied, std::nullopt, 1},
                      StartupCase{"undetermined speech resolves its interruption", Interruption::speechRecognition,
                                  true, Status::authorized, Status::notDetermined, std::nullopt, 2},
                      StartupCase{"undetermined speech leaves a conversation interruption", Interruption::conversation,
                                  true, Status::authorized, Status::notDetermined, Interruption::conversation, 2},
                      StartupCase{"denied speech is reported", std::nullopt, true, Status::authorized, Status::denied,
                                  Interruption::speechRecognition, 2},
                      StartupCase{"everything granted and nothing saved", std::nullopt, true, Status::authorized,
                                  Status::authorized, std::nullopt, 2}));

TEST_F(PermissionRecoveryControllerTest, AReportWhoseSaveFailsIsStillJournalledAndNotifiedAndThenFails)
{
    load(std::nullopt, true);
    PermissionRecoveryController reporting{{.store = *store, .speechInput = speechInput, .reporter = reporter}};
    int changes = 0;
    QObject::connect(&reporting, &PermissionRecoveryController::changed, [&] { ++changes; });
    // Saving fails from here on, so the checks below show what report() still does: it keeps the
    // interruption in memory, emits changed once and writes the journal line. The caller gets the
    // FileError all the same.
    saver.failEverySave();
    EXPECT_TRUE(failureOf<FileError>(reporting.report(
        {.interruption = PermissionInterruption::conversation, .source = QStringLiteral("conversation")})));
    EXPECT_EQ(reporting.interruption(), PermissionInterruption::conversation);
    EXPECT_EQ(changes, 1);
    ASSERT_EQ(journal().size(), 1);
    // A conversation interruption is filed under the microphone category, with conversation as its
    // stage. The report passes no status, and the entry says denied.
    EXPECT_TRUE(journal()[0].contains(
        R"("category":"microphone","macos_status":"denied","stage":"conversation","source":"conversation")"));
}

TEST_F(PermissionRecoveryControllerTest, OpenSettingsFollowsTheInterruption)
{
    load(std::nullopt, true);
    PermissionRecoveryController recovery{{.store = *store, .speechInput = speechInput, .reporter = reporter}};
    // Without an interruption there is no settings page to choose, so no call is made.
    runCoroutine(recovery.openSettings());
    EXPECT_TRUE(permissions.calls.isEmpty());
    // A conversation interruption shares the microphone page; only speech recognition has a page
    // of its own.
    const std::pair<PermissionInterruption, QString> cases[]{
        {PermissionInterruption::microphone, QStringLiteral("openMicrophoneSettings")},
        {PermissionInterruption::conversation, QStringLiteral("openMicrophoneSettings")},
        {PermissionInterruption::speechRecognition, QStringLiteral("openSpeechRecognitionSettings")},
    };
    for (const auto& [interruption, method] : cases) {
        runCoroutine(recovery.report({.interruption = interruption}));
        // Clearing after the report leaves only the calls of openSettings() in the list. Each
        // report replaces the interruption of the round before, so one controller serves all three
        // cases.
        permissions.calls.clear();
        runCoroutine(recovery.openSettings());
        EXPECT_EQ(permissions.calls, QStringList{method});
    }
    runCoroutine(recovery.recheck());
    // Only the last call is compared: a recheck has to end in a restart of the application,
    // whatever it called before.
    EXPECT_EQ(permissions.calls.last(), QStringLiteral("restartApplication"));
}

} // namespace
} // namespace kelmora::test
