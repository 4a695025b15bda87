/*
 * Runs voice selection sessions on top of the catalogue, store and selection services, while the
 * host, the clock and the state saver are test doubles. The list of installed voices is scripted
 * as the host's answer to both the cached load and the fresh refresh, so a test that changes the
 * list scripts it again before the next read. Sessions report through stateChanged, which the
 * fixture records in one shared list. Host events, held replies and clock advances simulate what
 * happens on the computer, and expectations follow once pending events have run or a coroutine has
 * finished.
 */
#include "app/channels/contracts/external_capability_failure.h"
#include "app/channels/host_system_voice_catalog_adapter.h"
#include "app/core/diagnostics/product_error_journal.h"
#include "app/core/diagnostics/product_error_reporter.h"
#include "app/core/state/application_state_store.h"
#include "app/speech/voices/voice_catalog_service.h"
#include "app/speech/voices/voice_selection_service.h"
#include "engine/channel_names.h"
#include "engine/messenger.h"
#include "tests/support/failure_of.h"
#include "tests/support/fake_host.h"
#include "tests/support/file_lines.h"
#include "tests/support/pending_events.h"
#include "tests/support/qt_printers.h"
#include "tests/support/run_coroutine.h"
#include "tests/support/scripted_state_saver.h"
#include "tests/support/system_voice_lists.h"
#include "tests/support/task_probe.h"
#include "tests/support/temporary_app_support.h"
#include "tests/support/virtual_clock.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

using engine::ChannelList;
using engine::ChannelMap;
using engine::ChannelValue;
using namespace std::chrono_literals;

const QString channel = QString(channels::system_voice_catalog::channel);
const QString changes = QString(channels::system_voice_catalog::changes);

// The defaults describe an American female voice, which fits the role most tests open. An entry
// therefore spells out a locale or gender only when it should fall outside that role.
ChannelMap entry(const char* id, const char* name, const char* quality, const char* locale = "en-US",
                 const char* gender = "female")
{
    return ChannelMap{{"id", id}, {"name", name}, {"locale", locale}, {"gender", gender}, {"quality", quality}};
}

class VoiceSelectionSessionTest : public ::testing::Test {
protected:
    // Of the six voices, three fit the American female role: basic, premium and enhanced. The
    // others each miss it for one reason: french by its language, bare because its locale has no
    // region, and male by its gender. The list sizes of 3, and of 4 after one more fitting voice,
    // rest on this set.
    VoiceSelectionSessionTest()
    {
        host.serveEvents(changes);
        installed
            = ChannelList{entry("basic", "Samantha", "default"),  entry("premium", "Zoe", "premium"),
                          entry("enhanced", "Ava", "enhanced"),   entry("french", "Amelie", "premium", "fr-FR"),
                          entry("bare", "Bare", "premium", "en"), entry("male", "Tom", "premium", "en-US", "male")};
        scriptInstalled();
    }

    // Answers the cached and the fresh read alike, so the two agree unless a test scripts one of
    // them separately. Calling it again also replaces an error scripted earlier for the refresh.
    void scriptInstalled()
    {
        host.answer(channel, QStringLiteral("loadInstalledVoices"), installed);
        host.answer(channel, QStringLiteral("refreshInstalledVoices"), installed);
    }

    // The loader given to the store reads the state field when it runs, so the field has to be
    // assigned before load() is called.
    void loadStore(std::optional<UserConfiguration> configuration)
    {
        state = ApplicationState::empty().copyWith({.userConfiguration = configuration});
        runCoroutine(store.load());
    }

    // Returns a session that has already handled the host's replies, so its voices are there to
    // check unless the test holds or fails a reply. The session starts unselected unless the store
    // was loaded with a saved voice beforehand.
    std::shared_ptr<VoiceSelectionSession> started(EnglishDialect dialect = EnglishDialect::us,
                                                   TutorVoiceGender gender = TutorVoiceGender::female)
    {
        auto session = selection.startSession(dialect, gender);
        // Connected before start() so that the first, loading state is recorded too. The lambda
        // captures the fixture, so the session must not emit after the fixture is gone.
        QObject::connect(session.get(), &VoiceSelectionSession::stateChanged,
                         [this](const VoiceSelectionState& emitted) { states.append(emitted); });
        session->start();
        runPendingEvents();
        return session;
    }

    // Members are built in the order they are declared, and each one that takes references comes
    // after what it refers to: the messenger before the host and the adapter, the adapter before
    // the catalogue, and all the services before the selection service. Keep that order when
    // adding one.
    engine::Messenger messenger;
    FakeHost host{messenger};
    // Time moves only when a test advances this clock, so the deadline can be tested to the
    // millisecond without waiting.
    std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
    HostSystemVoiceCatalogAdapter adapter{messenger};
    VoiceCatalogService catalog{adapter};
    ApplicationState state = ApplicationState::empty();
    test::ScriptedStateSaver saver;
    ApplicationStateStore store{[this]() -> QCoro::Task<ApplicationState> { co_return state; }, saver.saver()};
    ProductErrorReporter errorReporter;
    VoiceSelectionService selection{{catalog, store, errorReporter, clock}};
    ChannelList installed;
    // Holds the emissions of all sessions opened through started(), in order and without a mark of
    // which session sent them. Tests with two sessions can only compare the count.
    QList<VoiceSelectionState> states;
};

// Quality ranks before name: Ava is enhanced and comes after the premium Zoe. Among premium voices
// Allison leads by name, and the three that share the name Zoe, apart from case, end up as
// premium, premium-a, premium-b. Since premium-b was appended before premium-a, that order cannot
// come from the host's list.
TEST_F(VoiceSelectionSessionTest, OffersTheRoleEnglishVoicesBestFirst)
{
    installed.append(entry("premium-b", "zoe", "premium"));
    installed.append(entry("premium-a", "Zoe", "premium"));
    installed.append(entry("premium-first", "Allison", "premium"));
    scriptInstalled();
    const auto session = started();

    ASSERT_FALSE(states.isEmpty());
    EXPECT_TRUE(states.first().loading);
    EXPECT_FALSE(session->state().loading);
    EXPECT_EQ(idsOf(session->state().voices),
              (QStringList{"premium-first", "premium", "premium-a", "premium-b", "enhanced", "basic"}));
    EXPECT_TRUE(session->state().fallbackVoices.isEmpty());
    EXPECT_FALSE(session->state().selected);
    EXPECT_FALSE(session->state().error);
}

TEST_F(VoiceSelectionSessionTest, SelectsTheSavedVoiceOfTheRole)
{
    UserConfiguration configuration;
    configuration.usFemaleVoiceId = QStringLiteral("enhanced");
    // This id is also on offer to the American role, so reading the wrong dialect's field would
    // select premium instead of enhanced and fail the test.
    configuration.ukFemaleVoiceId = QStringLiteral("premium");
    loadStore(configuration);
    const auto session = started();
    ASSERT_TRUE(session->state().selected);
    EXPECT_EQ(session->state().selected->id, QStringLiteral("enhanced"));
}

// A voice counts as new when the lists read at start did not have it. That is how the session
// tells a voice the user has just installed from one that was there all along.
TEST_F(VoiceSelectionSessionTest, AVoiceInstalledWhileOpenIsSelectedButOnePresentAtStartNeverIs)
{
    const auto session = started();
    EXPECT_FALSE(session->state().selected);

    installed.append(entry("new", "Noelle", "enhanced"));
    // This one has the better quality but the wrong gender, so it shows that only new voices of
    // the session's own role are selected automatically.
    installed.append(entry("new-male", "Evan", "premium", "en-US", "male"));
    scriptInstalled();
    host.pushEvent(changes, "availableVoicesDidChange");
    runPendingEvents();
    ASSERT_TRUE(session->state().selected);
    EXPECT_EQ(session->state().selected->id, QStringLiteral("new"));

    // After an explicit choice the next event rereads a list that still contains new. It is no
    // longer a newcomer by then, so the choice of premium stands.
    session->select(QStringLiteral("premium"));
    host.pushEvent(changes, "didBecomeActive");
    runPendingEvents();
    EXPECT_EQ(session->state().selected->id, QStringLiteral("premium"));
}

TEST_F(VoiceSelectionSessionTest, AVoiceOnlyTheFirstFreshReadFindsCountsAsPresentAtStart)
{
    // The host's cached list misses a voice that its fresh read at start finds.
    ChannelList fresh = installed;
    fresh.append(entry("uncached", "Noelle", "premium"));
    host.answer(channel, QStringLiteral("refreshInstalledVoices"), fresh);
    const auto session = started();
    // Four voices prove that the fresh list has arrived, so the missing selection below is not
    // just a list still on its way.
    EXPECT_EQ(session->state().voices.size(), 4);
    EXPECT_FALSE(session->state().selected);
}

// Without a successful fresh read at start, a voice that turns up later cannot be told from one
// the cached list had missed. The next list is therefore accepted without selecting anything.
TEST_F(VoiceSelectionSessionTest, AFailedFirstRefreshLetsTheNextListSelectNothing)
{
    host.answerError(channel, QStringLiteral("refreshInstalledVoices"), QStringLiteral("system_voice_catalog_timeout"));
    const auto session = started();
    EXPECT_TRUE(session->state().error);

    installed.append(entry("new", "Noelle", "enhanced"));
    scriptInstalled();
    runCoroutine(session->refresh());
    EXPECT_FALSE(session->state().error);
    EXPECT_FALSE(session->state().selected);
    EXPECT_EQ(session->state().voices.size(), 4);
}

// Consent belongs to the selected voice and is required only for a Basic one. Asking for consent
// with nothing selected, or with a premium voice selected, is a StateError.
TEST_F(VoiceSelectionSessionTest, ABasicVoiceNeedsConsentForThatVoice)
{
    const auto session = started();
    EXPECT_THROW(session->setBasicConsent(true), StateError);
    session->select(QStringLiteral("basic"));
    EXPECT_FALSE(session->state().canConfirm());
    // confirm() is a coroutine, so its refusal is taken from the finished task and not from the
    // call itself.
    EXPECT_TRUE(failureOf<StateError>(session->confirm()));

    session->setBasicConsent(true);
    EXPECT_TRUE(session->state().basicConsentGiven());
    EXPECT_TRUE(session->state().canConfirm());

    session->select(QStringLiteral("premium"));
    EXPECT_TRUE(session->state().canConfirm());
    try {
        session->setBasicConsent(true);
        ADD_FAILURE() << "consent for a premium voice";
    } catch (const StateError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Consent applies only to a selected Basic voice."));
    }
    // Selecting premium in between has dropped the consent given earlier, so returning to the same
    // Basic voice needs it again.
    session->select(QStringLiteral("basic"));
    EXPECT_FALSE(session->state().canConfirm());

    session->setBasicConsent(true);
    session->setBasicConsent(false);
    EXPECT_FALSE(session->state().canConfirm());
}

TEST_F(VoiceSelectionSessionTest, ConsentSurvivesACatalogueUpdateOfTheSameVoice)
{
    const auto session = started();
    session->select(QStringLiteral("basic"));
    session->setBasicConsent(true);
    // The event makes the session read the list again. The selected id is unchanged, so consent
    // stays, unlike after a switch to another voice.
    host.pushEvent(changes, "didBecomeActive");
    runPendingEvents();
    EXPECT_TRUE(session->state().basicConsentGiven());
}

TEST_F(VoiceSelectionSessionTest, ConfirmSavesTheSelectedVoiceForTheRole)
{
    loadStore(UserConfiguration{});
    // The only installed male voice is en-US, yet the British role can select it. It is saved
    // under the role's dialect, in ukMaleVoiceId, and not under the dialect of the voice.
    const auto session = started(EnglishDialect::uk, TutorVoiceGender::male);
    try {
        runCoroutine(session->confirm());
        ADD_FAILURE() << "confirmed without a selection";
    } catch (const StateError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("A currently available voice must be selected first."));
    }
    session->select(QStringLiteral("male"));
    runCoroutine(session->confirm());

    // One save in total means the refused confirm wrote nothing. The two checks after it cover
    // both the saved state and the one the store keeps in memory.
    ASSERT_EQ(saver.count(), 1);
    EXPECT_EQ(saver.last().userConfiguration()->ukMaleVoiceId, QStringLiteral("male"));
    EXPECT_EQ(store.data()->userConfiguration()->ukMaleVoiceId, QStringLiteral("male"));
}

TEST_F(VoiceSelectionSessionTest, SelectingAVoiceNotOfferedIsAnArgumentError)
{
    const auto session = started();
    // The first three are installed but outside the role by gender, language or missing region,
    // and the last is not installed at all. The caller gets the same error for each.
    for (const char* id : {"male", "french", "bare", "missing"}) {
        try {
            session->select(QString::fromUtf8(id));
            ADD_FAILURE() << id;
        } catch (const ArgumentError& error) {
            EXPECT_EQ(error.argumentName(), QStringLiteral("voiceId"));
            EXPECT_EQ(error.message(), QStringLiteral("must identify an available English voice for this role"));
        }
    }
}

TEST_F(VoiceSelectionSessionTest, WithoutAListWithinFiveSecondsTheStateTimesOut)
{
    // Both reads must be held, because an answer to either would deliver a list and end the
    // loading state.
    host.hold(channel, QStringLiteral("loadInstalledVoices"));
    host.hold(channel, QStringLiteral("refreshInstalledVoices"));
    const auto session = started();
    // The limit is inclusive: at 4999 ms the session is still loading, and the one millisecond
    // that makes 5000 ends it.
    clock->advance(4999ms);
    EXPECT_TRUE(session->state().loading);
    clock->advance(1ms);
    EXPECT_FALSE(session->state().loading);
    EXPECT_TRUE(session->state().voices.isEmpty());
    ASSERT_TRUE(session->state().error);
    try {
        std::rethrow_exception(session->state().error);
    } catch (const VoiceCatalogTimeout& timeout) {
        EXPECT_EQ(timeout.text(), QStringLiteral("The system voice catalog did not respond."));
    }

    // A timeout does not close the session to late answers. The cached list alone clears the error
    // and brings the three voices, although the refresh is still held.
    host.release(channel, QStringLiteral("loadInstalledVoices"));
    runPendingEvents();
    EXPECT_FALSE(session->state().error);
    EXPECT_EQ(session->state().voices.size(), 3);
}

TEST_F(VoiceSelectionSessionTest, AListInTimeCancelsTheDeadline)
{
    const auto session = started();
    const qsizetype emitted = states.size();
    // Ten seconds is twice the limit, so a deadline still running would have emitted a timeout
    // state and raised the count.
    clock->advance(10s);
    EXPECT_EQ(states.size(), emitted);
    EXPECT_FALSE(session->state().error);
}

TEST_F(VoiceSelectionSessionTest, ACatalogueErrorKeepsTheSelectionButEmptiesTheVoices)
{
    const auto session = started();
    session->select(QStringLiteral("basic"));
    session->setBasicConsent(true);
    host.answerError(channel, QStringLiteral("refreshInstalledVoices"), QStringLiteral("system_voice_catalog_timeout"));
    // The failure does not come out of refresh(): the coroutine finishes normally and the error is
    // found in the state. The selection outlives the empty list, so a passing catalogue error does
    // not cost the user the choice or the consent.
    runCoroutine(session->refresh());

    EXPECT_TRUE(session->state().voices.isEmpty());
    EXPECT_EQ(session->state().selected->id, QStringLiteral("basic"));
    EXPECT_TRUE(session->state().basicConsentGiven());
    ASSERT_TRUE(session->state().error);
}

TEST_F(VoiceSelectionSessionTest, MisuseIsAStateError)
{
    const auto session = selection.startSession(EnglishDialect::us, TutorVoiceGender::female);
    // Gives an empty string when nothing is thrown, so a missing error shows up as a plain
    // mismatch with the expected message.
    const auto messageOf = [](auto&& call) {
        try {
            call();
        } catch (const StateError& error) {
            return error.message();
        }
        return QString();
    };
    EXPECT_EQ(messageOf([&] { session->select(QStringLiteral("basic")); }),
              QStringLiteral("Voice selection must start before it can be used."));
    session->start();
    EXPECT_EQ(messageOf([&] { session->start(); }),
              QStringLiteral("Voice selection is already observing the catalog."));
    session->dispose();
    // Disposal is checked ahead of the other rules: consent without a selection and a second start
    // both report the disposal and not their usual errors.
    EXPECT_EQ(messageOf([&] { session->setBasicConsent(true); }), QStringLiteral("Voice selection is disposed."));
    EXPECT_EQ(messageOf([&] { session->start(); }), QStringLiteral("Voice selection is disposed."));
    EXPECT_TRUE(failureOf<StateError>(session->refresh()));
}

TEST_F(VoiceSelectionSessionTest, DisposeStopsWatchingAndEmittingButLeavesOtherSessionsWatching)
{
    const auto first = started();
    const auto second = started(EnglishDialect::us, TutorVoiceGender::male);
    first->dispose();
    // Lets the effects of dispose() reach the host before its listening state is checked. The host
    // keeps listening as long as one session is still watching.
    runPendingEvents();
    EXPECT_TRUE(host.isListening(changes));
    const qsizetype emitted = states.size();
    host.pushEvent(changes, "didBecomeActive");
    runPendingEvents();
    // Both sessions append to the same list, so one more entry means that only the second session
    // reacted to the event.
    EXPECT_EQ(states.size(), emitted + 1);

    second->dispose();
    runPendingEvents();
    EXPECT_FALSE(host.isListening(changes));
}

TEST_F(VoiceSelectionSessionTest, AFailedOpeningOfTheDownloadSettingsIsJournalledAsHandled)
{
    // Created before the reporter is initialized, so that the journal is written below the
    // temporary folder where the test reads it.
    TemporaryAppSupport support;
    runCoroutine(errorReporter.initialize(*clock));
    const auto session = started();
    host.answer(channel, QStringLiteral("openDownloadSettings"));
    runCoroutine(session->openDownloadSettings());
    host.answerError(channel, QStringLiteral("openDownloadSettings"), QStringLiteral("voice_settings_open_failed"));
    runCoroutine(session->openDownloadSettings());

    const QString journal = support.kelmoraFile(ProductErrorJournal::fileName);
    // The journal line may reach the disk after the coroutine has returned, hence the polling.
    // Exactly one line for two calls shows that the successful opening is not journalled.
    ASSERT_TRUE(waitUntil([&] { return fileLines(journal).size() == 1; }));
    EXPECT_TRUE(fileLines(journal)[0].contains(R"("event":"voice_settings_open_failed")"));
    EXPECT_EQ(host.methods(channel).count(QStringLiteral("openDownloadSettings")), 2);
}

} // namespace
} // namespace kelmora::test
