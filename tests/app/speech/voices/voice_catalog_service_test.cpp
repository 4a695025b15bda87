/*
 * Checks the service that keeps the list of installed system voices, with the real channel adapter
 * talking to a fake host. Starting the service loads the cached list and listens for changes,
 * while a refresh or a change event fetches a fresh one. Each outcome replaces the list or the
 * error and signals a change. The two lists carry different ids, so a test can tell which request
 * filled the service.
 */
#include "app/channels/contracts/external_capability_failure.h"
#include "app/channels/host_system_voice_catalog_adapter.h"
#include "app/speech/voices/voice_catalog_service.h"
#include "engine/channel_names.h"
#include "engine/messenger.h"
#include "tests/support/capability_failure_code.h"
#include "tests/support/failure_of.h"
#include "tests/support/fake_host.h"
#include "tests/support/pending_events.h"
#include "tests/support/qt_printers.h"
#include "tests/support/run_coroutine.h"
#include "tests/support/system_voice_lists.h"
#include "tests/support/task_probe.h"

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

using engine::ChannelList;
using engine::ChannelMap;
using engine::ChannelValue;

const QString channel = QString(channels::system_voice_catalog::channel);
const QString changes = QString(channels::system_voice_catalog::changes);

// Builds a voice in the map form that the host sends over the channel. The id doubles as the name,
// and the defaults describe an American female voice.
ChannelMap entry(const char* id, const char* locale = "en-US", const char* gender = "female")
{
    return ChannelMap{{"id", id}, {"name", id}, {"locale", locale}, {"gender", gender}, {"quality", "premium"}};
}

class VoiceCatalogServiceTest : public ::testing::Test {
protected:
    VoiceCatalogServiceTest()
    {
        // The "cached" list answers loadInstalledVoices and the "fresh" one
        // refreshInstalledVoices.
        serveVoiceLists(host, ChannelList{entry("cached")}, ChannelList{entry("fresh")});
        QObject::connect(&service, &VoiceCatalogService::changed, [this] { ++notifications; });
    }

    // Gives an empty list both when nothing is loaded and when the host has no voices, so a test
    // that must tell these apart asks voices() directly.
    QStringList voiceIds() const { return service.voices() ? idsOf(*service.voices()) : QStringList(); }

    // The order of these members matters: the host and the adapter need the messenger, and the
    // service needs the adapter. Destruction runs the other way round, so the service goes before
    // what it uses.
    engine::Messenger messenger;
    FakeHost host{messenger};
    HostSystemVoiceCatalogAdapter adapter{messenger};
    VoiceCatalogService service{adapter};
    int notifications = 0;
};

TEST_F(VoiceCatalogServiceTest, EachOutcomeReplacesTheListOrTheError)
{
    EXPECT_FALSE(service.voices());
    runCoroutine(service.refresh());
    EXPECT_EQ(voiceIds(), QStringList{"fresh"});
    EXPECT_FALSE(service.error());

    host.answerError(channel, QStringLiteral("refreshInstalledVoices"), QStringLiteral("system_voice_catalog_timeout"));
    runCoroutine(service.refresh());
    // A failed refresh also drops the earlier list instead of leaving old voices beside an error.
    EXPECT_FALSE(service.voices());
    EXPECT_EQ(capabilityFailureCode(service.error()), QStringLiteral("system_voice_catalog_timeout"));

    // An empty list is a success: voices() then holds a list without entries, and the error is
    // cleared.
    host.answer(channel, QStringLiteral("refreshInstalledVoices"), ChannelList{});
    runCoroutine(service.refresh());
    ASSERT_TRUE(service.voices());
    EXPECT_TRUE(service.voices()->isEmpty());
    EXPECT_FALSE(service.error());
    // Three refreshes give three notifications, one for each outcome whether it succeeded or
    // failed.
    EXPECT_EQ(notifications, 3);
}

TEST_F(VoiceCatalogServiceTest, WatchingIsCountedAndTheLastStopEndsIt)
{
    service.start();
    // The second start only raises the count: the host sees one listen, but two stops are needed
    // to end it.
    service.start();
    runPendingEvents();
    EXPECT_EQ(voiceIds(), QStringList{"cached"});
    EXPECT_EQ(host.listenCount(changes), 1);
    host.pushEvent(changes, "availableVoicesDidChange");
    runPendingEvents();
    EXPECT_EQ(voiceIds(), QStringList{"fresh"});

    runCoroutine(service.stop());
    EXPECT_TRUE(host.isListening(changes));
    runCoroutine(service.stop());
    EXPECT_FALSE(host.isListening(changes));
    EXPECT_EQ(host.cancelCount(changes), 1);
    // A stop too many has no effect: no second cancel is sent, and the single start below is still
    // enough to listen again.
    runCoroutine(service.stop());
    EXPECT_EQ(host.cancelCount(changes), 1);

    service.start();
    runPendingEvents();
    EXPECT_EQ(host.listenCount(changes), 2);
}

TEST_F(VoiceCatalogServiceTest, AnUnknownChangeFailsThenTheEndedWatchIsReportedAndKeptUntilTheLastStop)
{
    // Collects the error at each change, with an empty string when there is none, so that the
    // order of the steps can be checked.
    std::vector<QString> errors;
    QObject::connect(&service, &VoiceCatalogService::changed,
                     [this, &errors] { errors.push_back(capabilityFailureCode(service.error())); });
    service.start();
    runPendingEvents();
    host.pushEvent(changes, "unknown");
    runPendingEvents();

    // The first entry is the successful cached load. The unknown event then gives the invalid
    // change, and the end of the watch replaces that with its own message.
    EXPECT_EQ(errors,
              (std::vector<QString>{QString(), QStringLiteral("system_voice_catalog_invalid_change"),
                                    QStringLiteral("The system voice catalog stopped updating.")}));
    EXPECT_FALSE(service.voices());

    service.start();
    runPendingEvents();
    // Only the first start loaded the list. The second one joins the ended watch and does not
    // revive it.
    EXPECT_EQ(host.methods(channel), QStringList{QStringLiteral("loadInstalledVoices")});
    // Two stops match the two starts. Only when the count is back at zero does the next start load
    // and listen anew.
    runCoroutine(service.stop());
    runCoroutine(service.stop());
    service.start();
    runPendingEvents();
    EXPECT_EQ(voiceIds(), QStringList{"cached"});
}

TEST_F(VoiceCatalogServiceTest, ASavedVoiceMustBeListedWithAnEnglishLocaleAndTheGender)
{
    host.answer(
        channel, QStringLiteral("refreshInstalledVoices"),
        ChannelList{entry("fr.voice", "fr-FR"), entry("en.voice", "en-GB"), entry("male.voice", "en-US", "male")});
    // Before the first refresh there is no list, so even an id that will be found later gives
    // nothing.
    EXPECT_FALSE(service.savedVoice(TutorVoiceGender::female, QStringLiteral("en.voice")));
    runCoroutine(service.refresh());

    EXPECT_EQ(service.savedVoice(TutorVoiceGender::female, QStringLiteral("en.voice"))->locale,
              QStringLiteral("en-GB"));
    // The gender fits but the locale is French; on the next line the locale is English but the
    // gender is wrong. Either mismatch is enough to reject a saved id.
    EXPECT_FALSE(service.savedVoice(TutorVoiceGender::female, QStringLiteral("fr.voice")));
    EXPECT_FALSE(service.savedVoice(TutorVoiceGender::female, QStringLiteral("male.voice")));
    EXPECT_FALSE(service.savedVoice(TutorVoiceGender::female, std::nullopt));
    EXPECT_TRUE(service.containsSavedVoice(TutorVoiceGender::male, QStringLiteral("male.voice")));
    EXPECT_FALSE(service.containsSavedVoice(TutorVoiceGender::male, QStringLiteral("missing")));
}

TEST_F(VoiceCatalogServiceTest, AfterDisposeNothingChangesAndNothingStarts)
{
    // Keeps the refresh unfinished, so that its answer arrives only after dispose().
    host.hold(channel, QStringLiteral("refreshInstalledVoices"));
    TaskProbe<void> refreshing(service.refresh());
    service.start();
    runPendingEvents();
    const int before = notifications;
    service.dispose();
    host.release(channel, QStringLiteral("refreshInstalledVoices"));
    host.pushEvent(changes, "didBecomeActive");
    runPendingEvents();

    EXPECT_TRUE(refreshing.succeeded());
    EXPECT_EQ(notifications, before);
    // The refresh ended normally, but its "fresh" result was discarded. The list loaded before
    // dispose() remains readable.
    EXPECT_EQ(voiceIds(), QStringList{"cached"});
    EXPECT_FALSE(host.isListening(changes));

    service.start();
    runPendingEvents();
    // The one listen dates from before dispose(); the later start added none, and the stop below
    // still has to finish.
    EXPECT_EQ(host.listenCount(changes), 1);
    runCoroutine(service.stop());
}

TEST_F(VoiceCatalogServiceTest, OpeningTheDownloadSettingsPassesTheHostFailureOn)
{
    host.answer(channel, QStringLiteral("openDownloadSettings"));
    runCoroutine(service.openDownloadSettings());
    // The new answer replaces the successful one for the same method, so the same request now has
    // to fail for its caller.
    host.answerError(channel, QStringLiteral("openDownloadSettings"), QStringLiteral("voice_settings_open_failed"));
    EXPECT_TRUE(failureOf<ExternalCapabilityFailure>(service.openDownloadSettings()));
}

} // namespace
} // namespace kelmora::test
