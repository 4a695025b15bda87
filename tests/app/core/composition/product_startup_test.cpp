/*
 * Runs the product's start sequence against a fake host, a virtual clock and a temporary support
 * folder, and checks what each kind of bad input does to it. The fixture scripts the host's
 * answers, and run() then builds a startup, drives its steps and, if a composition came out, loads
 * the application data. Failures surface in three places: the outcome of the steps, the result of
 * the load, and the store's load error, which can arrive later. Journal entries are awaited by
 * polling, since they may be written after run() returns.
 */
#include "app/channels/host_ui_language_adapter.h"
#include "app/conversation/prompts/prompt_tables.h"
#include "app/core/composition/product_startup.h"
#include "app/core/diagnostics/product_error_journal.h"
#include "app/core/diagnostics/product_error_reporter.h"
#include "app/core/state/application_state_store.h"
#include "base/error_description.h"
#include "engine/channel_names.h"
#include "engine/messenger.h"
#include "tests/support/fake_host.h"
#include "tests/support/file_lines.h"
#include "tests/support/prompt_tables_loaded.h"
#include "tests/support/run_coroutine.h"
#include "tests/support/temporary_app_support.h"
#include "tests/support/virtual_clock.h"
#include "tests/support/wait_until.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

using engine::ChannelList;
using engine::ChannelValue;

const QString diagnostics = QString(channels::diagnostics::channel);
const QString uiLanguage = QString(channels::ui_language::channel);

class ProductStartupTest : public ::testing::Test {
protected:
    // Answers for a start that succeeds. A test changes one by answering the same method again
    // before run(). The launchDebug method gets no answer here, and the start must cope with that.
    ProductStartupTest()
    {
        host.answer(diagnostics, QStringLiteral("windowPresentationMode"), QStringLiteral("fixed"));
        host.answer(diagnostics, QStringLiteral("persistentDataMode"), QStringLiteral("personal"));
        host.answer(uiLanguage, QStringLiteral("systemLanguages"), ChannelList{"pl-PL"});
        host.answer(uiLanguage, QStringLiteral("preferredLanguages"), ChannelList{"de-DE"});
    }

    // Can be called repeatedly in one test: each call replaces the previous startup and copies its
    // results into the fixture's fields. The default bundle is the root of the Qt resources
    // compiled into the test.
    StartupOutcome run(QDir bundle = QDir(QStringLiteral(":/")))
    {
        startup = std::make_unique<ProductStartup>(
            ProductStartup::Services{.messenger = &messenger,
                                     .reporter = &reporter,
                                     .clock = clock,
                                     .uiLanguage = &languages,
                                     .bundle = std::move(bundle),
                                     .supportFolder = support.dataHome() + QStringLiteral("/Kelmora"),
                                     .serviceBaseUrl = QUrl(QStringLiteral("http://127.0.0.1:9/api"))});
        StartupOutcome outcome = runCoroutine(runStartupSequence(startup->steps()));
        learnerLanguageChosen = startup->learnerLanguage().has_value();
        composed = startup->composition() != nullptr;
        // Without a composition there is nothing to load, and loadFailure keeps its earlier value.
        // It therefore says something about this run only when composed is true; an empty value
        // then means the load succeeded.
        if (composed)
            loadFailure = runCoroutine(startup->loadApplicationData());
        // Cleared first so that a map from an earlier run in the same test cannot pass for this
        // one's. The store's data is read only after a load without failure.
        loadedLaunchDebug.reset();
        if (composed && !loadFailure)
            loadedLaunchDebug = startup->composition()->store().data()->debug();
        return outcome;
    }

    // Reads the file afresh on each call, which is what lets waitUntil poll it for new lines.
    QList<QByteArray> journal() const { return fileLines(support.kelmoraFile(ProductErrorJournal::fileName)); }

    TemporaryAppSupport support;
    std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
    engine::Messenger messenger;
    FakeHost host{messenger};
    HostUiLanguageAdapter languages{messenger};
    ProductErrorReporter reporter;
    // Declared after the messenger, reporter and language adapter it holds pointers to, so it is
    // destroyed before them.
    std::unique_ptr<ProductStartup> startup;
    bool learnerLanguageChosen = false;
    bool composed = false;
    std::optional<QString> loadFailure;
    std::optional<json::Json> loadedLaunchDebug;
};

TEST_F(ProductStartupTest, AsksTheHostInOrderAndCarriesItsModes)
{
    const StartupOutcome outcome = run();
    ASSERT_FALSE(outcome.failure) << outcome.failure->toStdString();
    EXPECT_EQ(outcome.windowMode, ui::ProductWindowMode::fixed);
    EXPECT_EQ(outcome.persistentDataMode, PersistentDataMode::personal);
    EXPECT_TRUE(learnerLanguageChosen);
    EXPECT_TRUE(composed);
    QStringList methods;
    for (const FakeHost::Call& call : host.calls())
        methods.append(call.method);
    // The comparison covers the whole call list, so an extra, missing or reordered question to the
    // host fails the test. The fixture's "fixed" and "personal" answers are what become the two
    // enum values above.
    EXPECT_EQ(methods,
              (QStringList{"windowPresentationMode", "systemLanguages", "preferredLanguages", "persistentDataMode",
                           "launchDebug"}));
    EXPECT_TRUE(waitUntil([&] { return reporter.hasJournal(); }));
}

TEST_F(ProductStartupTest, MissingTextsAreJournalledBeforeTheHostIsAsked)
{
    QTemporaryDir emptyBundle;
    const StartupOutcome outcome = run(QDir(emptyBundle.path()));
    ASSERT_TRUE(outcome.failure);
    // No calls at all means the texts are checked before the first question, so this failure does
    // not depend on any host answer.
    EXPECT_TRUE(host.calls().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return journal().size() == 1; }));
    EXPECT_TRUE(journal()[0].contains(R"("event":"unhandled_exception")"));
    EXPECT_TRUE(journal()[0].contains(R"("stack_trace":"startup")"));
}

TEST_F(ProductStartupTest, ARepeatedDataModeSwitchIsTheFailureAndIsJournalled)
{
    // Replaces the fixture's "personal" answer with an error. The start stops before a composition
    // exists, so run() skips the load and the error's code must show up in the outcome itself.
    host.answerError(diagnostics, QStringLiteral("persistentDataMode"), QStringLiteral("persistent-data-mode"),
                     QStringLiteral("repeated"));
    const StartupOutcome outcome = run();
    ASSERT_TRUE(outcome.failure);
    EXPECT_TRUE(outcome.failure->contains(QStringLiteral("persistent-data-mode"))) << outcome.failure->toStdString();
    EXPECT_FALSE(composed);
    ASSERT_TRUE(waitUntil([&] { return journal().size() == 1; }));
    EXPECT_TRUE(journal()[0].contains("persistent-data-mode"));
}

TEST_F(ProductStartupTest, ADamagedDataFileIsTheFailureAfterTheCompositionAndIsKeptAsItWas)
{
    // Overrides the fixture's "personal" mode. Under this mode the load reads the
    // application-data.json written below, as the expected message shows.
    host.answer(diagnostics, QStringLiteral("persistentDataMode"), QStringLiteral("default"));
    // Well-formed JSON of the wrong shape: conversations is an object where a list is required.
    // Parsing passes, and the later shape check fails with the path $.conversations in its
    // message.
    const QByteArray damaged = R"({"version":5,"conversations":{"yaoshen":{}},"trainingConversations":{}})";
    // QFile does not create missing folders, so the open below would fail without this.
    ASSERT_TRUE(QDir().mkpath(support.dataHome() + QStringLiteral("/Kelmora")));
    QFile file(support.kelmoraFile(QStringLiteral("application-data.json")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(damaged);
    file.close();

    const StartupOutcome outcome = run();
    // The steps themselves succeed; the damage shows only in the load that follows them.
    ASSERT_FALSE(outcome.failure) << outcome.failure->toStdString();
    ASSERT_TRUE(loadFailure);
    EXPECT_EQ(*loadFailure, QStringLiteral("$.conversations must be a list"));
    ASSERT_TRUE(waitUntil([&] { return journal().size() == 1; }));
    EXPECT_TRUE(journal()[0].contains("$.conversations must be a list"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Byte equality proves that the failed load neither repaired nor overwrote the user's file.
    EXPECT_EQ(file.readAll(), damaged);
}

// The prompt tables load beside the start, off the first screen's path; a broken one still ends
// the start: it becomes the store's load error, and is journalled.
TEST_F(ProductStartupTest, ABrokenPromptTableIsTheFailureAfterTheLoadAndIsJournalled)
{
    loadAppPromptTables();
    const QTemporaryDir bundle;
    ASSERT_TRUE(QDir(bundle.path()).mkpath(QStringLiteral("assets/texts")));
    ASSERT_TRUE(QDir(bundle.path()).mkpath(QStringLiteral("assets/prompts")));
    // The shared texts have to be present, or the start would fail on them before reaching the
    // prompt tables. Every prompt table is copied too, leaving the one damaged below as the sole
    // fault.
    ASSERT_TRUE(QFile::copy(QStringLiteral(":/assets/texts/shared_english_texts.arb"),
                            bundle.filePath(QStringLiteral("assets/texts/shared_english_texts.arb"))));
    for (const QString& name : PromptTables::fileNames())
        ASSERT_TRUE(QFile::copy(QStringLiteral(":/assets/prompts/") + name,
                                bundle.filePath(QStringLiteral("assets/prompts/") + name)));
    const QString broken = bundle.filePath(QStringLiteral("assets/prompts/persona_prompts.json"));
    // Copies of Qt resource files come out read-only, so the file must be made writable before it
    // can be opened for truncation.
    QFile::setPermissions(broken, QFile::ReadOwner | QFile::WriteOwner);
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // An object that is opened and never closed, so the parser itself rejects it.
    file.write("{");
    file.close();

    ASSERT_FALSE(run(QDir(bundle.path())).failure);
    EXPECT_FALSE(loadFailure) << "the data file itself loads";
    const ApplicationStateStore& store = startup->composition()->store();
    // The tables load alongside the start, so the error may not be set yet when run() returns. The
    // store reference stays valid because no second run() replaces the startup.
    ASSERT_TRUE(waitUntil([&] { return store.loadError() != nullptr; }));
    // Only the start of the message is compared, leaving room for detail after it.
    EXPECT_TRUE(ErrorDescription::of(store.loadError())
                    .error.startsWith(QStringLiteral("prompt table persona_prompts.json is not valid JSON")))
        << ErrorDescription::of(store.loadError()).error.toStdString();
    ASSERT_TRUE(waitUntil([&] { return journal().size() == 1; }));
    EXPECT_TRUE(journal()[0].contains("persona_prompts.json is not valid JSON"));
}

TEST_F(ProductStartupTest, AnAbsentDataFileLoadsTheEmptyState)
{
    // No data file is written beforehand. Its absence must not count as a failure, unlike a file
    // that exists but is damaged.
    ASSERT_FALSE(run().failure);
    EXPECT_FALSE(loadFailure);
    EXPECT_TRUE(journal().isEmpty());
}

TEST_F(ProductStartupTest, TheHostsLaunchDebugMapIsInTheLoadedState)
{
    EXPECT_FALSE(run().failure);
    EXPECT_FALSE(loadFailure);
    EXPECT_EQ(loadedLaunchDebug, std::nullopt) << "ordinary use has no map";

    // The host sends the map as JSON text in one string, not as a channel map. Value types survive
    // parsing: "summary" stays a string and 2 stays a number.
    host.answer(diagnostics, QStringLiteral("launchDebug"),
                QStringLiteral(R"({"OnboardingScreen.presentation":"summary","ConversationScreen.x":2})"));
    EXPECT_FALSE(run().failure);
    EXPECT_EQ(loadedLaunchDebug,
              (json::Json{{"OnboardingScreen.presentation", "summary"}, {"ConversationScreen.x", 2}}));
}

TEST_F(ProductStartupTest, ALaunchDebugAnswerThatIsNoObjectLeavesTheMapOutAndStarts)
{
    // Three ways to be no object: "[1]" parses but is an array, "{" does not parse, and the
    // channel list is not text at all.
    for (const ChannelValue& answer :
         {ChannelValue(QStringLiteral("[1]")), ChannelValue(QStringLiteral("{")), ChannelValue(ChannelList{1})}) {
        host.answer(diagnostics, QStringLiteral("launchDebug"), answer);
        EXPECT_FALSE(run().failure);
        // An empty loadedLaunchDebug would also result from a failed start or load, so these
        // checks are needed to show that only the map was dropped.
        EXPECT_FALSE(loadFailure);
        EXPECT_EQ(loadedLaunchDebug, std::nullopt);
    }
    // An error reply from the host must be as harmless as a malformed answer, in contrast to
    // persistentDataMode, where an error ends the start.
    host.answerError(diagnostics, QStringLiteral("launchDebug"), QStringLiteral("broken"), QStringLiteral("broken"));
    EXPECT_FALSE(run().failure);
    EXPECT_FALSE(loadFailure);
    EXPECT_EQ(loadedLaunchDebug, std::nullopt);
}

} // namespace
} // namespace kelmora::test
