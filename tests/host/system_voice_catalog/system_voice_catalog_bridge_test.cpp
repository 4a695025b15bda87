/*
 * These tests drive the voice catalogue bridge over its channels and compare its answers, its
 * cached list and its diagnostic files with a platform catalogue that the tests script. The
 * fixture sets the voices first, and install() then reads them once, so counts of platform reads
 * start at 1. After that a test may change the list, hold reads back or move the virtual time
 * before it sends a request. Files are polled until they hold the expected state, because they may
 * be written after the call has been answered.
 */
#include "base/json.h"
#include "engine/event_channel.h"
#include "host/system_voice_catalog/system_voice_catalog_bridge.h"
#include "tests/support/host_channels_fixture.h"
#include "tests/support/pending_events.h"
#include "tests/support/task_probe.h"
#include "tests/support/temporary_app_support.h"
#include "tests/support/wait_until.h"

#include <QFile>

namespace kelmora::host {
namespace {

using namespace kelmora::test;
using namespace std::chrono_literals;
using engine::ChannelList;
using engine::ChannelMap;
using engine::ChannelValue;
using platform::InstalledVoice;
using platform::InstalledVoiceGender;
using platform::InstalledVoiceQuality;
using Call = TaskProbe<ChannelValue>;

// The defaults describe a voice that passes the English filter, so a test spells out only what it
// varies. The name is built from the identifier in the same way as in entry(), which keeps both
// sides comparable.
InstalledVoice voice(const char* identifier, const char* language = "en-US",
                     InstalledVoiceGender gender = InstalledVoiceGender::female,
                     InstalledVoiceQuality quality = InstalledVoiceQuality::standard)
{
    return InstalledVoice{QString::fromLatin1(identifier), QStringLiteral("Name of ") + QString::fromLatin1(identifier),
                          QString::fromLatin1(language), gender, quality};
}

// The form a voice takes on the channel. Locale and quality are given separately from the
// platform's values because the bridge rewrites them: "en_AU" is expected as "en-AU", and standard
// quality as "default".
ChannelValue entry(const char* identifier, const char* locale, const char* gender, const char* quality)
{
    return ChannelMap{{"id", identifier},
                      {"name", QStringLiteral("Name of ") + QString::fromLatin1(identifier)},
                      {"locale", locale},
                      {"gender", gender},
                      {"quality", quality}};
}

// Gives null for a file that can't be opened or decoded. Polling conditions check is_object()
// first and simply try again, instead of failing on a file that isn't there yet.
json::Json readJson(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    try {
        return json::decode(file.readAll());
    } catch (const FormatError&) {
        return nullptr;
    }
}

TEST(EnglishVoiceEntriesTest, KeepsEnglishVoicesWithAGenderInOrderWithTheirLocaleAndQuality)
{
    // Four voices have to disappear: "bare" has a language without a region, "french" is another
    // language, "nobody" has no gender and "upper" writes its language in capitals. "scot" stays
    // although its region is a word, and "au" comes back with a hyphen for its underscore. The
    // three that remain keep their order.
    const QList<InstalledVoice> voices{
        voice("au", "en_AU", InstalledVoiceGender::male, InstalledVoiceQuality::premium),
        voice("bare", "en"),
        voice("french", "fr-FR"),
        voice("nobody", "en-GB", InstalledVoiceGender::unspecified),
        voice("upper", "EN-US"),
        voice("scot", "en-scotland", InstalledVoiceGender::female, InstalledVoiceQuality::enhanced),
        voice("us", "en-US"),
    };

    EXPECT_EQ(englishVoiceEntries(voices),
              (ChannelList{entry("au", "en-AU", "male", "premium"), entry("scot", "en-scotland", "female", "enhanced"),
                           entry("us", "en-US", "female", "default")}));
}

class SystemVoiceCatalogBridgeTest : public HostChannelsTest {
protected:
    // The voices have to be in place before install(), which reads them at once. A list set
    // afterwards reaches the channel only through a refresh.
    void SetUp() override
    {
        platform.voiceCatalog->setVoices({voice("a"), voice("b", "en-GB", InstalledVoiceGender::male)});
    }

    // A failed ASSERT can leave a test while its read is still held. Releasing here keeps such a
    // read from staying blocked while the fixture is torn down.
    void TearDown() override { platform.voiceCatalog->releaseReads(); }

    // Starts a call and returns its probe without waiting for the answer, so a test can look at
    // the request while its read is held.
    Call request(const QString& method, ChannelValue arguments = {})
    {
        return begin(SystemVoiceCatalogBridge::channelName, method, std::move(arguments));
    }

    // Runs the loop until the platform has been asked `count` times for its voices.
    void waitForReads(int count) const
    {
        // A failed ASSERT returns from this helper only; the test records the failure and goes on.
        // The comparison also accepts a higher count, so tests that need the exact number check
        // readCount() themselves.
        ASSERT_TRUE(waitUntil([&] { return platform.voiceCatalog->readCount() >= count; }));
    }

    // What the two voices of SetUp() become on the channel. Both have to be changed together.
    const ChannelList startList{entry("a", "en-US", "female", "default"), entry("b", "en-GB", "male", "default")};
    TemporaryAppSupport appSupport;
};

TEST_F(SystemVoiceCatalogBridgeTest, TheFirstLoadIsAnsweredFromTheListReadAtStartUp)
{
    install();
    EXPECT_EQ(platform.voiceCatalog->readCount(), 1);
    // The platform now has a different list, so an answer with "a" and "b" can only come from the
    // read made by install(). The argument sent with the load has no effect.
    platform.voiceCatalog->setVoices({voice("c")});

    EXPECT_EQ(
        call(SystemVoiceCatalogBridge::channelName, QStringLiteral("loadInstalledVoices"), ChannelValue("ignored")),
        ChannelValue(startList));
    EXPECT_EQ(platform.voiceCatalog->readCount(), 1);
}

TEST_F(SystemVoiceCatalogBridgeTest, ARefreshReadsAfreshAndLaterLoadsAnswerItsList)
{
    install();
    platform.voiceCatalog->setVoices({voice("c", "en-IE")});
    const ChannelList fresh{entry("c", "en-IE", "female", "default")};

    // Each accepted trigger costs one read, even when the list hasn't changed: one at start-up and
    // three here make the 4 checked below.
    for (const char* trigger : {"didBecomeActive", "availableVoicesDidChange", "manualRefresh"})
        EXPECT_EQ(call(SystemVoiceCatalogBridge::channelName, QStringLiteral("refreshInstalledVoices"),
                       ChannelValue(trigger)),
                  ChannelValue(fresh));

    EXPECT_EQ(platform.voiceCatalog->readCount(), 4);
    // The refresh has replaced the cached list, so a load no longer answers startList.
    EXPECT_EQ(call(SystemVoiceCatalogBridge::channelName, QStringLiteral("loadInstalledVoices")), ChannelValue(fresh));
}

TEST_F(SystemVoiceCatalogBridgeTest, ARefreshWithoutOneOfItsTriggersIsRefusedWithoutRead)
{
    install();
    // "initial" is the trigger that the receipt shows for a load, yet a refresh may not send it.
    // The spelling has to match exactly, including case, and a number or a null value gets the
    // same error as an unknown word.
    for (const ChannelValue& trigger : {ChannelValue("initial"), ChannelValue(""), ChannelValue(5), ChannelValue(),
                                        ChannelValue("DidBecomeActive")}) {
        const engine::ChannelError error
            = callError(SystemVoiceCatalogBridge::channelName, QStringLiteral("refreshInstalledVoices"), trigger);
        EXPECT_EQ(error.code(), QStringLiteral("system_voice_catalog_invalid_refresh_trigger"));
        EXPECT_EQ(error.message(), QStringLiteral("Nieprawidłowy powód odświeżenia katalogu głosów."));
    }
    // Only the start-up read is counted, so the trigger is checked before the platform is asked.
    EXPECT_EQ(platform.voiceCatalog->readCount(), 1);
}

TEST_F(SystemVoiceCatalogBridgeTest, ALateReadIsAnsweredFromTheCacheAndItsResultIsDropped)
{
    install();
    // Reads are held only after install(), so the start-up list is already cached. The timeout
    // needs that list for its answer.
    platform.voiceCatalog->holdReads();
    platform.voiceCatalog->setVoices({voice("late")});
    const Call refresh = request(QStringLiteral("refreshInstalledVoices"), ChannelValue("manualRefresh"));
    // The refresh has to reach the platform before the virtual time moves; otherwise the test
    // wouldn't show a read that is under way at the deadline.
    waitForReads(2);
    // These two steps pin the deadline at exactly 5 seconds: after 4999 ms the request is still
    // open, and one more millisecond ends it.
    advance(4999ms);
    EXPECT_FALSE(refresh.isDone());

    advance(1ms);
    // A refresh that times out still succeeds when there is a cached list; the caller gets the
    // older voices and no error.
    ASSERT_TRUE(refresh.succeeded());
    EXPECT_EQ(refresh.value(), ChannelValue(startList));

    platform.voiceCatalog->releaseReads();
    // A dropped result leaves no sign to wait for, so the condition is never true and the loop
    // runs for the full 100 ms. Without this pause the load below could be answered before the
    // late list had a chance to reach the cache.
    waitUntil([] { return false; }, 100ms); // the late read ends meanwhile
    EXPECT_EQ(call(SystemVoiceCatalogBridge::channelName, QStringLiteral("loadInstalledVoices")),
              ChannelValue(startList));
}

TEST_F(SystemVoiceCatalogBridgeTest, RefreshesSentTogetherEachReadInTurnAndGetTheirOwnAnswers)
{
    // The receipt is switched on so that the test can also see how each of the two requests ended.
    install({QStringLiteral("--catalog-diagnostic-receipt-id=together")});
    platform.voiceCatalog->holdReads();
    const Call first = request(QStringLiteral("refreshInstalledVoices"), ChannelValue("didBecomeActive"));
    const Call second = request(QStringLiteral("refreshInstalledVoices"), ChannelValue("availableVoicesDidChange"));
    // The start-up read and the first refresh make 2. The exact check follows because a third read
    // would satisfy this wait as well.
    waitForReads(2);
    EXPECT_EQ(platform.voiceCatalog->readCount(), 2); // the second read waits behind the first

    platform.voiceCatalog->releaseReads();
    ASSERT_TRUE(waitUntil([&] { return first.isDone() && second.isDone(); }));

    // One start-up read plus one for each refresh: the second request isn't merged into the first,
    // although both were open together.
    EXPECT_EQ(platform.voiceCatalog->readCount(), 3);
    EXPECT_TRUE(first.succeeded());
    EXPECT_TRUE(second.succeeded());
    const QString receipt = appSupport.kelmoraFile(QStringLiteral("catalog-diagnostics/together.json"));
    // Both answers can arrive before the receipt is up to date, so the file is polled for the end
    // of the second request. The size is checked first because index 1 exists only once both
    // requests are listed.
    ASSERT_TRUE(waitUntil([&] {
        const json::Json file = readJson(receipt);
        return file.is_object() && file.at("requests").size() == 2
            && file.at("requests")[1].at("terminal") == "snapshot";
    }));
    // The cache counts as a miss although install() had filled it, because a refresh goes to the
    // platform regardless. The two voices are "a" and "b".
    EXPECT_EQ(readJson(receipt).at("requests")[0],
              (json::Json{{"cache", "miss"},
                          {"request_id", "1"},
                          {"terminal", "snapshot"},
                          {"trigger", "didBecomeActive"},
                          {"voice_count", 2}}));
}

TEST_F(SystemVoiceCatalogBridgeTest, TheReceiptShowsAPendingRequestAndThenHowItEnded)
{
    // With the option given twice the first value counts: run-1.json is read below, and run-2.json
    // must not exist at the end.
    install({QStringLiteral("--catalog-diagnostic-receipt-id=run-1"),
             QStringLiteral("--catalog-diagnostic-receipt-id=run-2")});
    EXPECT_EQ(call(SystemVoiceCatalogBridge::channelName, QStringLiteral("isCatalogDiagnosticEnabled")),
              ChannelValue(true));
    const QString receipt = appSupport.kelmoraFile(QStringLiteral("catalog-diagnostics/run-1.json"));

    // The load becomes request 1, a cache hit that ends at once. The held refresh becomes request
    // 2 and stays pending, so both states appear in one file.
    call(SystemVoiceCatalogBridge::channelName, QStringLiteral("loadInstalledVoices"));
    platform.voiceCatalog->holdReads();
    const Call refresh = request(QStringLiteral("refreshInstalledVoices"), ChannelValue("manualRefresh"));
    ASSERT_TRUE(waitUntil([&] {
        const json::Json file = readJson(receipt);
        return file.is_object() && file.at("requests").size() == 2;
    }));
    // The whole document is compared, so an added or missing key fails too. A pending request has
    // a voice count of 0 until it ends.
    EXPECT_EQ(readJson(receipt),
              (json::Json{{"requests",
                           json::Json::array({
                               {{"cache", "hit"},
                                {"request_id", "1"},
                                {"terminal", "snapshot"},
                                {"trigger", "initial"},
                                {"voice_count", 2}},
                               {{"cache", "miss"},
                                {"request_id", "2"},
                                {"terminal", "pending"},
                                {"trigger", "manualRefresh"},
                                {"voice_count", 0}},
                           })},
                          {"schema", "voice-catalog-request-diagnostics-v1"},
                          {"voice_handoff_events", json::Json::array()}}));

    // Reaches the refresh's deadline while its read is still held.
    advance(5s);
    EXPECT_TRUE(refresh.succeeded());
    ASSERT_TRUE(waitUntil([&] { return readJson(receipt).at("requests")[1].at("terminal") == "timeout"; }));
    // The count belongs to the cached list that was handed out, "a" and "b", and not to the read
    // that missed its deadline.
    EXPECT_EQ(readJson(receipt).at("requests")[1].at("voice_count"), 2);
    EXPECT_FALSE(QFile::exists(appSupport.kelmoraFile(QStringLiteral("catalog-diagnostics/run-2.json"))));
}

TEST_F(SystemVoiceCatalogBridgeTest, HandoffEventsAreNumberedOnlyWhenRecordedAndKeepTheNewestTwelve)
{
    install({QStringLiteral("--catalog-diagnostic-receipt-id=handoff")});
    const QString receipt = appSupport.kelmoraFile(QStringLiteral("catalog-diagnostics/handoff.json"));
    // An argument that isn't text is an error. Text that isn't a known event name is dropped with
    // an empty answer, as the next call shows.
    const engine::ChannelError error = callError(SystemVoiceCatalogBridge::channelName,
                                                 QStringLiteral("recordVoiceHandoffDiagnostic"), ChannelMap{});
    EXPECT_EQ(error.code(), QStringLiteral("system_voice_catalog_invalid_handoff_diagnostic"));
    EXPECT_EQ(error.message(), QStringLiteral("Nieprawidłowy wpis diagnostyki przejścia do wyboru głosu."));

    EXPECT_EQ(call(SystemVoiceCatalogBridge::channelName, QStringLiteral("recordVoiceHandoffDiagnostic"),
                   ChannelValue("not_an_event")),
              ChannelValue());
    // Thirteen events are one more than the receipt keeps. Index 0 gets sequence 1 and is pushed
    // out, so the oldest one left is index 1, "sync_enter" with sequence 2, and the newest is
    // index 12, "flow_created" with sequence 13. The dropped "not_an_event" used up no number, or
    // the last would be 14.
    for (int index = 0; index < 13; ++index)
        call(SystemVoiceCatalogBridge::channelName, QStringLiteral("recordVoiceHandoffDiagnostic"),
             ChannelValue(index % 2 ? "sync_enter" : "flow_created"));

    // The size alone isn't enough: there are twelve entries after the twelfth event too, but then
    // the last sequence is 12.
    ASSERT_TRUE(waitUntil([&] {
        const json::Json file = readJson(receipt);
        return file.is_object() && file.at("voice_handoff_events").size() == 12
            && file.at("voice_handoff_events").back().at("sequence") == 13;
    }));
    const json::Json events = readJson(receipt).at("voice_handoff_events");
    EXPECT_EQ(events.front(), (json::Json{{"event", "sync_enter"}, {"sequence", 2}}));
    EXPECT_EQ(events.back(), (json::Json{{"event", "flow_created"}, {"sequence", 13}}));
}

TEST_F(SystemVoiceCatalogBridgeTest, WithoutReceiptIdNothingIsWrittenAndHandoffsAreIgnored)
{
    // An id with a space isn't accepted, which leaves the diagnostics off just as if no id had
    // been given.
    install({QStringLiteral("--catalog-diagnostic-receipt-id=has space")});
    EXPECT_EQ(call(SystemVoiceCatalogBridge::channelName, QStringLiteral("isCatalogDiagnosticEnabled")),
              ChannelValue(false));
    call(SystemVoiceCatalogBridge::channelName, QStringLiteral("recordVoiceHandoffDiagnostic"),
         ChannelValue("speech_continue"));
    call(SystemVoiceCatalogBridge::channelName, QStringLiteral("loadInstalledVoices"));
    // The absence of a file can't be waited for, so work already queued is run first. The check
    // then covers the whole folder, whatever name a file in it might have.
    runPendingEvents();
    EXPECT_FALSE(QFile::exists(appSupport.dataHome() + QStringLiteral("/Kelmora/catalog-diagnostics")));
}

TEST_F(SystemVoiceCatalogBridgeTest, SelectionEventsKeepTheirKnownKeysAsSentAndTheNewestSixty)
{
    // No receipt id is passed here: the selection journal is written without one, unlike the
    // request receipt.
    install();
    const QString journal = appSupport.kelmoraFile(QStringLiteral("voice-selection-diagnostics.json"));
    const engine::ChannelError error = callError(SystemVoiceCatalogBridge::channelName,
                                                 QStringLiteral("recordVoiceSelectionDiagnostic"), ChannelValue("x"));
    EXPECT_EQ(error.code(), QStringLiteral("system_voice_catalog_invalid_selection_diagnostic"));
    EXPECT_EQ(error.message(), QStringLiteral("Nieprawidłowy wpis diagnostyki wyboru głosu."));
    // A map without an event, or with one that isn't text, is dropped with an empty answer. Only
    // an argument that isn't a map at all is reported as an error.
    for (const ChannelValue& dropped :
         {ChannelValue(ChannelMap{{"voice_id", "a"}}), ChannelValue(ChannelMap{{"event", 5}})})
        EXPECT_EQ(
            call(SystemVoiceCatalogBridge::channelName, QStringLiteral("recordVoiceSelectionDiagnostic"), dropped),
            ChannelValue());

    // This entry and the 60 after it make 61, one over the limit. It is therefore the one pushed
    // out, and "e1" becomes the oldest.
    call(SystemVoiceCatalogBridge::channelName, QStringLiteral("recordVoiceSelectionDiagnostic"),
         ChannelMap{{"error_code", ChannelValue()},
                    {"event", "selected"},
                    {"attempt", 2},
                    {"voice_id", "a"},
                    {"catalog_count", 2},
                    {"outcome", ChannelList{"x", 1.5}}});
    for (int index = 1; index <= 60; ++index)
        call(SystemVoiceCatalogBridge::channelName, QStringLiteral("recordVoiceSelectionDiagnostic"),
             ChannelMap{{"event", QStringLiteral("e%1").arg(index)}});

    ASSERT_TRUE(waitUntil([&] {
        const json::Json file = readJson(journal);
        return file.is_object() && file.at("events").back().at("event") == "e60";
    }));
    const json::Json file = readJson(journal);
    EXPECT_EQ(file.at("schema"), "voice-selection-diagnostics-v1");
    ASSERT_EQ(file.at("events").size(), 60U);
    // Had one of the dropped maps been stored, the front would still be "e1", since the journal
    // trims from its old end. The exact time can be compared because it comes from a clock that
    // the test controls.
    EXPECT_EQ(file.at("events").front(), (json::Json{{"event", "e1"}, {"timestamp", "2025-01-01T12:00:00Z"}}));
}

TEST_F(SystemVoiceCatalogBridgeTest, ASelectionEventIsWrittenWithItsKeysSortedAndADamagedJournalIsReplaced)
{
    install();
    const QString journal = appSupport.kelmoraFile(QStringLiteral("voice-selection-diagnostics.json"));
    // Opening a file for writing doesn't create its folder, and nothing has been written under the
    // data folder yet.
    QDir().mkpath(appSupport.dataHome() + QStringLiteral("/Kelmora"));
    QFile damaged(journal);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // This is valid JSON with the right schema; the damage is the event 7, which isn't an object.
    // One such entry is enough for the old content to be discarded.
    damaged.write(R"({"events":[7],"schema":"voice-selection-diagnostics-v1"})");
    damaged.close();

    // The keys are sent out of order on purpose. "attempt" isn't among the keys that the journal
    // keeps, while "error_code" has to survive as null and not be left out.
    call(SystemVoiceCatalogBridge::channelName, QStringLiteral("recordVoiceSelectionDiagnostic"),
         ChannelMap{{"outcome", "ok"},
                    {"event", "selected"},
                    {"attempt", 2},
                    {"voice_id", "a"},
                    {"catalog_count", 2},
                    {"error_code", ChannelValue()}});

    // The damaged journal also holds one event, so the size can't tell old from new. The entry
    // being an object does.
    ASSERT_TRUE(waitUntil([&] {
        const json::Json file = readJson(journal);
        return file.is_object() && file.at("events").size() == 1 && file.at("events")[0].is_object();
    }));
    QFile written(journal);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The raw bytes are compared because parsed JSON would hide the order of the keys and any
    // spacing. The added timestamp is sorted in among the sent keys.
    EXPECT_EQ(
        written.readAll(),
        QByteArray(
            R"({"events":[{"catalog_count":2,"error_code":null,"event":"selected","outcome":"ok","timestamp":"2025-01-01T12:00:00Z","voice_id":"a"}],)"
            R"("schema":"voice-selection-diagnostics-v1"})"));
}

TEST_F(SystemVoiceCatalogBridgeTest, ChangesAreSentOnlyWhileTheLibraryListens)
{
    install();
    QStringList events;
    // Nobody listens yet, so this change is lost and isn't delivered later: the list checked below
    // starts with the reports made after listening.
    platform.voiceCatalog->reportChange(platform::VoiceCatalogChange::applicationBecameActive);
    const engine::EventChannel changes(messenger, SystemVoiceCatalogBridge::changesChannelName);
    auto first = changes.listen([&](const ChannelValue& event) { events.append(event.toString()); });
    runPendingEvents();
    // Both listeners append to the same list, so two reports would give four entries if both were
    // served. Only two arrive, and the platform is still watched once.
    auto second = changes.listen([&](const ChannelValue& event) { events.append(event.toString()); });
    runPendingEvents();
    EXPECT_EQ(platform.voiceCatalog->watchCount(), 1);

    platform.voiceCatalog->reportChange(platform::VoiceCatalogChange::applicationBecameActive);
    platform.voiceCatalog->reportChange(platform::VoiceCatalogChange::availableVoicesChanged);
    runPendingEvents();
    EXPECT_EQ(events, (QStringList{QStringLiteral("didBecomeActive"), QStringLiteral("availableVoicesDidChange")}));

    // Cancelling the second listener alone ends the platform watch. The pending events are run
    // before the count is read so that the cancellation has taken effect.
    runCoroutine(second->cancel());
    runPendingEvents();
    EXPECT_EQ(platform.voiceCatalog->watchCount(), 0);
    platform.voiceCatalog->reportChange(platform::VoiceCatalogChange::applicationBecameActive);
    runPendingEvents();
    EXPECT_EQ(events.size(), 2);
}

TEST_F(SystemVoiceCatalogBridgeTest, OpeningTheDownloadSettingsAnswersWhetherThePlatformOpenedThem)
{
    install();
    EXPECT_EQ(call(SystemVoiceCatalogBridge::channelName, QStringLiteral("openDownloadSettings")), ChannelValue());

    platform.voiceCatalog->setDownloadSettingsOpen(false);
    const engine::ChannelError error
        = callError(SystemVoiceCatalogBridge::channelName, QStringLiteral("openDownloadSettings"));
    EXPECT_EQ(error.code(), QStringLiteral("voice_settings_open_failed"));
    EXPECT_EQ(error.message(), QStringLiteral("Nie udało się otworzyć menedżera oprogramowania."));
    // Both attempts reached the platform, including the one that it turned down.
    EXPECT_EQ(platform.voiceCatalog->downloadSettingsOpenCount(), 2);
}

TEST_F(SystemVoiceCatalogBridgeTest, OtherMethodsAreNotImplemented)
{
    install();
    EXPECT_TRUE(isUnhandled(SystemVoiceCatalogBridge::channelName, QStringLiteral("downloadVoice")));
}

} // namespace
} // namespace kelmora::host
