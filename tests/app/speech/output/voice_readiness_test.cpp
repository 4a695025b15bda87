/*
 * Checks when voices are warmed up ahead of speech, using a fake host and a clock that the tests
 * move by hand. A test sets the configuration, starts the readiness object and reports a change, a
 * lifecycle state or some speech; the warm-ups are then read from the recorded "prepareVoice"
 * calls. Speech stays busy until finishSpeaking() lets the host answer, so a test decides how long
 * an utterance lasts. Reading the warm-ups also clears the record, so each check sees only what
 * happened since the one before.
 */
#include "app/speech/output/speech_output_service.h"
#include "app/speech/output/voice_readiness.h"
#include "engine/channel_names.h"
#include "tests/support/pending_events.h"
#include "tests/support/qt_printers.h"
#include "tests/support/speech_output_over_fake_host.h"
#include "tests/support/task_probe.h"

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

using engine::ChannelValue;
using namespace std::chrono_literals;

const QString channel = QString(channels::speech_synthesis::channel);

// Both male slots hold "us.male". A switch of the dialect thus also shows that a voice is warmed
// up again even if it was already warmed up for the other dialect.
UserConfiguration configurationWith(EnglishDialect dialect)
{
    UserConfiguration configuration;
    configuration.currentEnglishDialect = dialect;
    configuration.usFemaleVoiceId = QStringLiteral("us.female");
    configuration.usMaleVoiceId = QStringLiteral("us.male");
    configuration.ukFemaleVoiceId = QStringLiteral("uk.female");
    configuration.ukMaleVoiceId = QStringLiteral("us.male");
    return configuration;
}

class VoiceReadinessTest : public ::testing::Test, protected SpeechOutputOverFakeHost {
protected:
    VoiceReadinessTest()
    {
        host.answer(channel, QStringLiteral("prepareVoice"));
        host.answer(channel, QStringLiteral("speak"));
        // With its answer held, "speak" does not complete by itself, and the speech output stays
        // busy until a test calls finishSpeaking().
        host.hold(channel, QStringLiteral("speak"));
        host.answer(channel, QStringLiteral("stop"));
        host.answer(channel, QStringLiteral("mark"));
    }

    // The voice ids warmed up since the last call.
    QStringList takeWarmUps()
    {
        QStringList voices;
        for (const FakeHost::Call& call : host.calls()) {
            if (call.method == u"prepareVoice")
                voices.append(call.arguments.value(QStringLiteral("voiceId")).toString());
        }
        // Clears the calls of every method, not just the warm-ups, so call this only when the
        // other recorded calls are no longer needed.
        host.clearCalls();
        return voices;
    }

    // Ends the utterance being spoken. The hold is put back before the events run, because the
    // next utterance of a plan is sent while they run and would otherwise be answered at once.
    void finishSpeaking()
    {
        host.release(channel, QStringLiteral("speak"));
        host.hold(channel, QStringLiteral("speak"));
        runPendingEvents();
    }

    // Stays empty until a test fills it. The callback below reads this member each time it is
    // called, so a test edits it in place and then reports the change.
    std::optional<UserConfiguration> configuration;
    VoiceReadiness readiness{speechOutput, [this] { return configuration; }, clock, 120s};
};

TEST_F(VoiceReadinessTest, OnlyAChangeOfTheDialectOrItsVoicesWarmsUp)
{
    readiness.start();
    // There is no configuration yet, so there are no voices to warm up.
    readiness.configurationChanged();
    runPendingEvents();
    EXPECT_TRUE(takeWarmUps().isEmpty());

    configuration = configurationWith(EnglishDialect::us);
    readiness.configurationChanged();
    runPendingEvents();
    EXPECT_EQ(takeWarmUps(), (QStringList{"us.female", "us.male"}));

    // Neither the profile nor a British voice matters while the dialect is American. The new
    // British voice shows up only after the switch to that dialect below.
    configuration->userProfile = UserProfile{QStringLiteral("Ola"), EnglishLevel::advanced};
    configuration->ukFemaleVoiceId = QStringLiteral("uk.other");
    readiness.configurationChanged();
    runPendingEvents();
    EXPECT_TRUE(takeWarmUps().isEmpty());

    configuration->currentEnglishDialect = EnglishDialect::uk;
    readiness.configurationChanged();
    runPendingEvents();
    EXPECT_EQ(takeWarmUps(), (QStringList{"uk.other", "us.male"}));
}

TEST_F(VoiceReadinessTest, AConfigurationWithoutVoicesIsRememberedSoThatAChosenVoiceWarmsUp)
{
    configuration = UserConfiguration{};
    readiness.start();
    readiness.configurationChanged();
    runPendingEvents();
    EXPECT_TRUE(takeWarmUps().isEmpty());
    // Reports the same voiceless configuration a second time, so that the choice below is compared
    // with a state already seen.
    readiness.configurationChanged();

    configuration->usMaleVoiceId = QStringLiteral("us.male");
    readiness.configurationChanged();
    runPendingEvents();
    // Only one slot is filled, and the empty one is left out instead of being sent as a blank id.
    EXPECT_EQ(takeWarmUps(), QStringList{"us.male"});
}

TEST_F(VoiceReadinessTest, WarmsUpAfterEachIntervalWithoutSpeech)
{
    configuration = configurationWith(EnglishDialect::us);
    readiness.start();
    readiness.configurationChanged();
    runPendingEvents();
    takeWarmUps();

    // One second short of the 120 second interval; the next second completes it.
    clock->advance(119s);
    EXPECT_TRUE(takeWarmUps().isEmpty());
    clock->advance(1s);
    EXPECT_EQ(takeWarmUps(), (QStringList{"us.female", "us.male"}));
    clock->advance(120s);
    EXPECT_EQ(takeWarmUps(), (QStringList{"us.female", "us.male"}));
}

TEST_F(VoiceReadinessTest, SpeechPostponesTheWarmUpUntilAnIntervalAfterItEnded)
{
    configuration = configurationWith(EnglishDialect::us);
    readiness.start();
    readiness.configurationChanged();
    runPendingEvents();
    // Two texts make two utterances, so finishSpeaking() is needed twice before the plan is done.
    TaskProbe<void> reply(speechOutput.playPlan(SpeechPlan::texts({QStringLiteral("One"), QStringLiteral("Two")}),
                                                QStringLiteral("us.female")));
    runPendingEvents();
    clock->advance(100s);
    finishSpeaking();
    clock->advance(100s);
    finishSpeaking();
    ASSERT_TRUE(reply.succeeded());
    // Drops what was recorded so far. The speech ended at 200 seconds, when a count from the first
    // warm-up would have run out at 120; the next warm-up is due at 320.
    takeWarmUps();

    clock->advance(119s);
    EXPECT_TRUE(takeWarmUps().isEmpty());
    clock->advance(1s);
    EXPECT_EQ(takeWarmUps(), (QStringList{"us.female", "us.male"}));
}

TEST_F(VoiceReadinessTest, AnIntervalEndingWhileSpeechIsBusyWarmsNothingAndCountsAgain)
{
    configuration = configurationWith(EnglishDialect::us);
    readiness.start();
    readiness.configurationChanged();
    runPendingEvents();
    TaskProbe<void> reply(
        speechOutput.enqueue(QStringLiteral("A very long reply"), QStringLiteral("us.female"), std::nullopt));
    runPendingEvents();
    takeWarmUps();

    // 250 seconds cover two full intervals, ending at 120 and 240, and neither may warm up a voice
    // while the speech is busy.
    clock->advance(250s);
    EXPECT_TRUE(speechOutput.isBusy());
    EXPECT_TRUE(takeWarmUps().isEmpty());
    finishSpeaking();
    // This reaches 369 seconds. A count that simply went on from 240 would have fired at 360, so
    // the silence shows that counting began again when the speech ended at 250.
    clock->advance(119s);
    EXPECT_TRUE(takeWarmUps().isEmpty());
    clock->advance(1s);
    EXPECT_EQ(takeWarmUps(), (QStringList{"us.female", "us.male"}));
}

TEST_F(VoiceReadinessTest, NoWarmUpsInTheBackgroundAndOneAtOnceOnReturning)
{
    configuration = configurationWith(EnglishDialect::us);
    readiness.start();
    readiness.configurationChanged();
    runPendingEvents();
    takeWarmUps();

    readiness.didChangeLifecycle(ApplicationLifecycleState::inactive);
    readiness.didChangeLifecycle(ApplicationLifecycleState::paused);
    // Five intervals pass without a warm-up, so the time in the background does not count.
    clock->advance(600s);
    EXPECT_TRUE(takeWarmUps().isEmpty());

    readiness.didChangeLifecycle(ApplicationLifecycleState::resumed);
    runPendingEvents();
    // The clock has not moved since the return, so this warm-up comes from the resume itself. The
    // next one follows a full interval later.
    EXPECT_EQ(takeWarmUps(), (QStringList{"us.female", "us.male"}));
    clock->advance(120s);
    EXPECT_EQ(takeWarmUps(), (QStringList{"us.female", "us.male"}));
}

TEST_F(VoiceReadinessTest, AFirstResumeWarmsUpOnlyWhenNothingWasPreparedYet)
{
    configuration = configurationWith(EnglishDialect::us);
    readiness.start();
    // No configuration change is reported in this test; the resume alone has to read the
    // configuration and warm up its voices.
    readiness.didChangeLifecycle(ApplicationLifecycleState::resumed);
    runPendingEvents();
    EXPECT_EQ(takeWarmUps(), (QStringList{"us.female", "us.male"}));
}

TEST_F(VoiceReadinessTest, DisposeStopsCountingAndWatching)
{
    configuration = configurationWith(EnglishDialect::us);
    readiness.start();
    readiness.configurationChanged();
    runPendingEvents();
    takeWarmUps();
    readiness.dispose();

    // Speech that begins and ends after dispose() would start a new count if the readiness object
    // were still watching the speech output.
    TaskProbe<void> reply(speechOutput.enqueue(QStringLiteral("Reply"), QStringLiteral("us.female"), std::nullopt));
    runPendingEvents();
    finishSpeaking();
    clock->advance(600s);
    EXPECT_TRUE(takeWarmUps().isEmpty());
}

} // namespace
} // namespace kelmora::test
