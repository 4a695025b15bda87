/*
 * Drives the silent voice warmer with scripted renderers and a virtual clock, so timeouts need no
 * real waiting. Each warm-up gets its own renderer, and the tests call that renderer's recorded
 * buffer callback themselves: a buffer with samples means more is coming, an empty one ends the
 * rendering. The end releases the renderer at once but posts the completion, so the tests run
 * pending events before they count completions.
 */
#include "host/platform/speech_synthesis/scripted_speech_synthesizer.h"
#include "host/speech_synthesis/silent_voice_warmer.h"
#include "tests/support/pending_events.h"
#include "tests/support/virtual_clock.h"
#include "tests/support/wait_until.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <thread>

namespace kelmora::host {
namespace {

using namespace kelmora::test;
using namespace std::chrono_literals;

const platform::InstalledVoice voice{QStringLiteral("voice.a"), QStringLiteral("A"), QStringLiteral("en-GB"),
                                     platform::InstalledVoiceGender::male, platform::InstalledVoiceQuality::enhanced};

class SilentVoiceWarmerTest : public ::testing::Test {
protected:
    platform::ScriptedSpeechSynthesizer& renderer(std::size_t index) const { return *renderers.made().at(index); }
    // Still works after the warmer has dropped the renderer, because renderers.made() keeps it
    // reachable; the checks for repeated and late ends depend on that.
    const std::function<void(const platform::SpeechAudioBuffer&)>& callback(std::size_t index) const
    {
        return renderer(index).renderings().at(0).onBuffer;
    }

    platform::ScriptedSpeechSynthesizers renderers;
    std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
    std::unique_ptr<SilentVoiceWarmer> warmer = std::make_unique<SilentVoiceWarmer>(renderers.factory(), clock);
    int completions = 0;
    std::function<void()> complete = [this] { ++completions; };
};

TEST_F(SilentVoiceWarmerTest, RendersHelloWithTheVoiceOnARendererWithoutDelegateAndCompletesOnceAtTheEnd)
{
    warmer->warm(voice, complete);

    ASSERT_EQ(renderers.made().size(), 1U);
    EXPECT_EQ(renderer(0).delegate(), nullptr);
    EXPECT_TRUE(renderer(0).spoken().empty());
    const platform::SpeechUtterancePointer utterance = renderer(0).renderings().at(0).utterance;
    EXPECT_EQ(utterance->text, QStringLiteral("Hello."));
    EXPECT_EQ(utterance->voice, voice);
    EXPECT_EQ(warmer->rendererCount(), 1);

    callback(0)(platform::SpeechAudioBuffer{22050, {1, 2, 3}});
    EXPECT_EQ(warmer->rendererCount(), 1);
    callback(0)(platform::SpeechAudioBuffer{22050, {}});
    EXPECT_EQ(warmer->rendererCount(), 0);
    EXPECT_EQ(completions, 0); // on a later turn of the UI thread
    // A repeated end must not count twice: completions is still 1 below.
    callback(0)(platform::SpeechAudioBuffer{22050, {}});
    runPendingEvents();

    EXPECT_EQ(completions, 1);
}

TEST_F(SilentVoiceWarmerTest, ARendererIsDroppedAfterTwentySecondsWithoutCompletion)
{
    warmer->warm(voice, complete);
    // 19999 ms and then 1 ms more test both sides of the 20000 ms limit.
    clock->advance(19999ms);
    runPendingEvents();
    EXPECT_EQ(warmer->rendererCount(), 1);

    clock->advance(1ms);
    runPendingEvents();
    EXPECT_EQ(warmer->rendererCount(), 0);
    EXPECT_EQ(completions, 0);

    // A late end still completes, and touches nothing that was released.
    callback(0)(platform::SpeechAudioBuffer{22050, {}});
    runPendingEvents();
    EXPECT_EQ(completions, 1);
}

TEST_F(SilentVoiceWarmerTest, WarmUpsBackToBackKeepTheirOwnRenderersUntilTheirOwnEnd)
{
    int secondCompletions = 0;
    warmer->warm(voice, complete);
    warmer->warm(voice, [&] { ++secondCompletions; });
    ASSERT_EQ(renderers.made().size(), 2U);
    EXPECT_EQ(warmer->rendererCount(), 2);

    // Ending the second one first shows that an end is matched to its own warm-up and not to the
    // oldest one.
    callback(1)(platform::SpeechAudioBuffer{22050, {}});
    runPendingEvents();

    EXPECT_EQ(warmer->rendererCount(), 1);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(secondCompletions, 1);
}

TEST_F(SilentVoiceWarmerTest, AnEndFromAnotherThreadCompletesOnTheUiThreadEvenAfterTheWarmerIsGone)
{
    QThread* completedOn = nullptr;
    warmer->warm(voice, [&] {
        completedOn = QThread::currentThread();
        ++completions;
    });
    // A copy, since the call must not depend on the warmer, which is destroyed on the next line.
    const auto onBuffer = callback(0);
    warmer.reset();

    std::thread engine([&] { onBuffer(platform::SpeechAudioBuffer{22050, {}}); });
    // After the join the callback has returned, so only the posted completion is left to wait for.
    engine.join();

    ASSERT_TRUE(waitUntil([&] { return completions == 1; }));
    EXPECT_EQ(completedOn, QCoreApplication::instance()->thread());
}

} // namespace
} // namespace kelmora::host
