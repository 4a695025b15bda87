/*
 * Drives the voice catalogue adapter through a FakeHost that shares its Messenger, scripts the
 * method answers, pushes change events and records the calls. One-off reads run to the end through
 * runCoroutine or failureOf, and the test then looks at the voices or at the failure's code.
 * Watches are started by the fixture's watch(), whose handlers write into lists, failures and
 * doneCount, so a test reads those after running the pending events. Answers have to be scripted
 * before the call that needs them, and a held answer keeps a load open until release, which is how
 * the tests place events and cancels in the middle of one.
 */
#include "app/channels/contracts/external_capability_failure.h"
#include "app/channels/host_system_voice_catalog_adapter.h"
#include "engine/channel_names.h"
#include "engine/messenger.h"
#include "tests/support/capability_failure_code.h"
#include "tests/support/failure_of.h"
#include "tests/support/fake_host.h"
#include "tests/support/pending_events.h"
#include "tests/support/qt_printers.h"
#include "tests/support/system_voice_lists.h"

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

using engine::ChannelList;
using engine::ChannelMap;
using engine::ChannelValue;

const QString channel = QString(channels::system_voice_catalog::channel);
const QString changes = QString(channels::system_voice_catalog::changes);

// Gives an entry the adapter accepts, with the id and quality open to change, so a bad case built
// from it is wrong in one respect and its failure points at that respect.
ChannelMap entry(const char* id, const char* quality = "premium")
{
    return ChannelMap{
        {"id", id}, {"name", "Ava (Premium)"}, {"locale", "en-US"}, {"gender", "female"}, {"quality", quality}};
}

// Takes the map by value, so the change is made in a copy: with(entry("a"), "id", 7) is the good
// entry with a number for its id.
ChannelMap with(ChannelMap map, const char* key, ChannelValue value)
{
    map.insert(QString::fromUtf8(key), std::move(value));
    return map;
}

class HostSystemVoiceCatalogAdapterTest : public ::testing::Test {
protected:
    // Runs the pending events before it returns, so unless the test holds loadInstalledVoices, the
    // first list or failure has already reached the fields below. The test keeps the returned
    // handle, since cancel is called on it.
    std::shared_ptr<VoiceListWatch> watch()
    {
        SystemVoiceCatalog::WatchHandlers handlers;
        // Keeps the ids alone, so an expected history reads as one list of ids per delivery, such
        // as {{"cached"}, {"fresh"}}.
        handlers.onVoices = [this](const QList<SystemVoice>& voices) { lists.append(idsOf(voices)); };
        handlers.onFailure = [this](std::exception_ptr failure) { failures.append(capabilityFailureCode(failure)); };
        handlers.onDone = [this] { ++doneCount; };
        auto started = adapter.watchInstalledVoices(std::move(handlers));
        runPendingEvents();
        return started;
    }

    // Has to stay above host and adapter: both are built from a reference to it, and members are
    // constructed in the order they are declared and destroyed in reverse.
    engine::Messenger messenger;
    FakeHost host{messenger};
    HostSystemVoiceCatalogAdapter adapter{messenger};
    QList<QStringList> lists;
    QStringList failures;
    int doneCount = 0;
};

TEST_F(HostSystemVoiceCatalogAdapterTest, RefreshAsksForAFreshReadAndReadsTheEntriesTrimmed)
{
    // The blanks around the first id and name are the input for the trimming; the three qualities
    // cover each word the adapter is expected to accept.
    host.answer(
        channel, QStringLiteral("refreshInstalledVoices"),
        ChannelList{
            ChannelMap{{"id", " com.apple.voice.premium.en-US.Ava "},
                       {"name", "  Ava (Premium) "},
                       {"locale", "en-US"},
                       {"gender", "female"},
                       {"quality", "premium"}},
            ChannelMap{
                {"id", "daniel"}, {"name", "Daniel"}, {"locale", "en-GB"}, {"gender", "male"}, {"quality", "default"}},
            ChannelMap{
                {"id", "kate"}, {"name", "Kate"}, {"locale", "en-GB"}, {"gender", "female"}, {"quality", "enhanced"}}});

    const QList<SystemVoice> voices = runCoroutine(adapter.refreshInstalledVoices());

    // A refresh asked for by the caller sends "manualRefresh" as its argument, while a refresh
    // caused by a change event sends that event's text, as the watch tests below show.
    EXPECT_EQ(host.calls(),
              (QList<FakeHost::Call>{{channel, QStringLiteral("refreshInstalledVoices"), "manualRefresh"}}));
    ASSERT_EQ(voices.size(), 3);
    EXPECT_EQ(voices[0].id, QStringLiteral("com.apple.voice.premium.en-US.Ava"));
    EXPECT_EQ(voices[0].name, QStringLiteral("Ava (Premium)"));
    EXPECT_EQ(voices[0].quality, VoiceQuality::premium);
    EXPECT_EQ(voices[1].gender, TutorVoiceGender::male);
    // The host's word for this level is "default". The enumerator's own name, "basic", is not a
    // word of the channel and is refused in the cases below.
    EXPECT_EQ(voices[1].quality, VoiceQuality::basic);
    EXPECT_EQ(voices[2].quality, VoiceQuality::enhanced);
    EXPECT_EQ(voices[2].locale, QStringLiteral("en-GB"));
}

// An empty list means that no voices are installed and succeeds, unlike a null answer, which fails
// with system_voice_catalog_missing.
TEST_F(HostSystemVoiceCatalogAdapterTest, AnEmptyListIsAValidCatalogue)
{
    host.answer(channel, QStringLiteral("refreshInstalledVoices"), ChannelList{});
    EXPECT_TRUE(runCoroutine(adapter.refreshInstalledVoices()).isEmpty());
}

struct BadAnswerCase {
    const char* label;
    ChannelValue answer;
    const char* code;
};

// GoogleTest finds this function by argument-dependent lookup and prints the label for a case; it
// has to stay in the namespace of the type.
void PrintTo(const BadAnswerCase& badCase, std::ostream* out)
{
    *out << badCase.label;
}

class HostSystemVoiceCatalogBadAnswerTest : public HostSystemVoiceCatalogAdapterTest,
                                            public ::testing::WithParamInterface<BadAnswerCase> { };

// One bad entry fails the load even when a good one stands before it, so a caller gets no
// shortened list.
TEST_P(HostSystemVoiceCatalogBadAnswerTest, FailsTheWholeLoad)
{
    host.answer(channel, QStringLiteral("refreshInstalledVoices"), GetParam().answer);
    const auto failure = failureOf<ExternalCapabilityFailure>(adapter.refreshInstalledVoices());
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->code(), QString::fromUtf8(GetParam().code));
    // The adapter raises this failure from its own reading of the answer, so there is no
    // underlying error to carry. A host error does leave a cause, as
    // HostErrorsBecomeCapabilityFailures checks.
    EXPECT_FALSE(failure->cause());
}

// An answer that is no list gives the "missing" code, and a list with an unusable entry gives the
// "invalid" one. Ids are compared after trimming, so "a" and " a " count as repeated, and the
// words for quality and gender must match in case: "Default" and "Female" are refused.
INSTANTIATE_TEST_SUITE_P(
    Answers, HostSystemVoiceCatalogBadAnswerTest,
    ::testing::Values(
        BadAnswerCase{"no answer", ChannelValue(), "system_voice_catalog_missing"},
        BadAnswerCase{"a map", ChannelValue(entry("a")), "system_voice_catalog_missing"},
        BadAnswerCase{"an entry that is text", ChannelList{entry("a"), "b"}, "system_voice_catalog_invalid"},
        BadAnswerCase{"quality Default", ChannelList{entry("a", "Default")}, "system_voice_catalog_invalid"},
        BadAnswerCase{"quality basic", ChannelList{entry("a", "basic")}, "system_voice_catalog_invalid"},
        BadAnswerCase{"repeated id", ChannelList{entry("a"), entry(" a ")}, "system_voice_catalog_invalid"},
        BadAnswerCase{"blank name", ChannelList{with(entry("a"), "name", " \t")}, "system_voice_catalog_invalid"},
        BadAnswerCase{
            "missing locale",
            ChannelList{ChannelMap{{"id", "a"}, {"name", "Ava"}, {"gender", "female"}, {"quality", "premium"}}},
            "system_voice_catalog_invalid"},
        BadAnswerCase{"numeric id", ChannelList{with(entry("a"), "id", 7)}, "system_voice_catalog_invalid"},
        BadAnswerCase{"gender in capitals", ChannelList{with(entry("a"), "gender", "Female")},
                      "system_voice_catalog_invalid"},
        BadAnswerCase{"unspecified gender", ChannelList{with(entry("a"), "gender", "unspecified")},
                      "system_voice_catalog_invalid"}));

TEST_F(HostSystemVoiceCatalogAdapterTest, HostErrorsBecomeCapabilityFailures)
{
    // Both methods are scripted with an error of their own, so each failure must carry the code of
    // the call it came from.
    host.answerError(channel, QStringLiteral("refreshInstalledVoices"), QStringLiteral("system_voice_catalog_timeout"));
    host.answerError(channel, QStringLiteral("openDownloadSettings"), QStringLiteral("voice_settings_open_failed"));
    const auto refreshFailure = failureOf<ExternalCapabilityFailure>(adapter.refreshInstalledVoices());
    ASSERT_TRUE(refreshFailure);
    EXPECT_TRUE(refreshFailure->hasCode(QStringLiteral("system_voice_catalog_timeout")));
    EXPECT_TRUE(refreshFailure->cause());
    const auto openFailure = failureOf<ExternalCapabilityFailure>(adapter.openDownloadSettings());
    ASSERT_TRUE(openFailure);
    EXPECT_TRUE(openFailure->hasCode(QStringLiteral("voice_settings_open_failed")));
}

// The first list comes from loadInstalledVoices without an argument; after that each accepted
// change causes one refreshInstalledVoices that carries the event's text. doneCount stays 0
// because the watch is still running.
TEST_F(HostSystemVoiceCatalogAdapterTest, AWatchLoadsTheCachedListThenAFreshListPerChange)
{
    serveVoiceLists(host, ChannelList{entry("cached")}, ChannelList{entry("fresh")});

    const auto watching = watch();
    host.pushEvent(changes, "didBecomeActive");
    runPendingEvents();
    host.pushEvent(changes, "availableVoicesDidChange");
    runPendingEvents();

    EXPECT_EQ(lists, (QList<QStringList>{{"cached"}, {"fresh"}, {"fresh"}}));
    EXPECT_EQ(host.calls(),
              (QList<FakeHost::Call>{{channel, QStringLiteral("loadInstalledVoices"), {}},
                                     {channel, QStringLiteral("refreshInstalledVoices"), "didBecomeActive"},
                                     {channel, QStringLiteral("refreshInstalledVoices"), "availableVoicesDidChange"}}));
    EXPECT_TRUE(failures.isEmpty());
    EXPECT_EQ(doneCount, 0);
}

TEST_F(HostSystemVoiceCatalogAdapterTest, ChangesArrivingDuringALoadAreReadOneAfterAnother)
{
    serveVoiceLists(host, ChannelList{entry("cached")}, ChannelList{entry("fresh")});
    const auto watching = watch();
    // Comes after watch(), so the cached list is already in and the hold affects just the
    // refreshes.
    host.hold(channel, QStringLiteral("refreshInstalledVoices"));

    host.pushEvent(changes, "didBecomeActive");
    host.pushEvent(changes, "availableVoicesDidChange");
    runPendingEvents();
    // Two changes have arrived but one call is waiting: the second read starts after the first has
    // been answered.
    EXPECT_EQ(host.heldCount(channel, QStringLiteral("refreshInstalledVoices")), 1);

    host.release(channel, QStringLiteral("refreshInstalledVoices"));
    runPendingEvents();
    // The changes are queued and not merged, so two events give two fresh lists after the cached
    // one.
    EXPECT_EQ(lists, (QList<QStringList>{{"cached"}, {"fresh"}, {"fresh"}}));
}

TEST_F(HostSystemVoiceCatalogAdapterTest, AnUnknownChangeFailsAndEndsTheWatch)
{
    serveVoiceLists(host, ChannelList{entry("cached")}, ChannelList{entry("fresh")});
    const auto watching = watch();

    host.pushEvent(changes, "unknown");
    runPendingEvents();
    // A known change sent after the unknown one shows that the watch is really over: it adds no
    // list and no refresh call.
    host.pushEvent(changes, "didBecomeActive");
    runPendingEvents();

    EXPECT_EQ(failures, QStringList{QStringLiteral("system_voice_catalog_invalid_change")});
    // A failure is followed by onDone, so a listener that waits for the end is told of it in this
    // case too.
    EXPECT_EQ(doneCount, 1);
    EXPECT_EQ(lists, (QList<QStringList>{{"cached"}}));
    EXPECT_FALSE(host.isListening(changes));
    EXPECT_EQ(host.methods(channel), QStringList{QStringLiteral("loadInstalledVoices")});
}

TEST_F(HostSystemVoiceCatalogAdapterTest, AFailedFirstLoadEndsTheWatchWithoutListening)
{
    host.serveEvents(changes);
    // The repeated id makes the first list invalid. Listening begins after a good first list, so
    // listenCount stays at 0 although the events are served.
    host.answer(channel, QStringLiteral("loadInstalledVoices"), ChannelList{entry("a"), entry("a")});
    const auto watching = watch();

    EXPECT_EQ(failures, QStringList{QStringLiteral("system_voice_catalog_invalid")});
    EXPECT_EQ(doneCount, 1);
    EXPECT_EQ(host.listenCount(changes), 0);
}

TEST_F(HostSystemVoiceCatalogAdapterTest, AnEventChannelErrorOrEndEndsTheWatch)
{
    host.serveEvents(changes);
    host.answer(channel, QStringLiteral("loadInstalledVoices"), ChannelList{entry("a")});
    const auto failing = watch();
    host.pushError(changes, QStringLiteral("voice_changes_lost"));
    runPendingEvents();
    // The code of an event channel error reaches onFailure unchanged, without one of the adapter's
    // own codes in its place.
    EXPECT_EQ(failures, QStringList{QStringLiteral("voice_changes_lost")});
    EXPECT_EQ(doneCount, 1);

    const auto ending = watch();
    host.endStream(changes);
    runPendingEvents();
    // The fields are shared by both watches of this test. A plain end adds no failure, so the size
    // stays 1 while doneCount goes from 1 to 2.
    EXPECT_EQ(failures.size(), 1);
    EXPECT_EQ(doneCount, 2);
}

TEST_F(HostSystemVoiceCatalogAdapterTest, NothingArrivesAfterCancel)
{
    serveVoiceLists(host, ChannelList{entry("cached")}, ChannelList{entry("fresh")});
    const auto watching = watch();
    host.hold(channel, QStringLiteral("refreshInstalledVoices"));
    host.pushEvent(changes, "didBecomeActive");
    runPendingEvents();

    // The refresh is still held here. Its answer comes after the cancel and must be dropped, and a
    // cancel by the caller does not report onDone either.
    runCoroutine(watching->cancel());
    host.release(channel, QStringLiteral("refreshInstalledVoices"));
    runPendingEvents();

    EXPECT_EQ(lists, (QList<QStringList>{{"cached"}}));
    EXPECT_EQ(host.cancelCount(changes), 1);
    EXPECT_EQ(doneCount, 0);
    // Cancelling twice is allowed; an exception from the second call would fail the test.
    runCoroutine(watching->cancel());
}

TEST_F(HostSystemVoiceCatalogAdapterTest, ACancelBeforeTheFirstListNeverListens)
{
    host.serveEvents(changes);
    host.answer(channel, QStringLiteral("loadInstalledVoices"), ChannelList{entry("cached")});
    // Holding the first load puts the cancel before any list. The load's late answer must then
    // neither be delivered nor start the listening.
    host.hold(channel, QStringLiteral("loadInstalledVoices"));
    const auto watching = watch();
    runCoroutine(watching->cancel());
    host.release(channel, QStringLiteral("loadInstalledVoices"));
    runPendingEvents();

    EXPECT_TRUE(lists.isEmpty());
    EXPECT_EQ(host.listenCount(changes), 0);
}

} // namespace
} // namespace kelmora::test
