/*
 * Exercises the Linux voices end to end with the real speech engines, while the audio goes to a
 * null output so that no sound device is needed. The catalogue and the synthesizer share one set
 * of engines, and the catalogue supplies the voice that each utterance carries. Speaking is
 * observed through a recording delegate on the main thread, whereas writing hands its buffers to a
 * callback on another thread. The fixture skips its tests when the espeak-ng voice they rely on is
 * not installed.
 */
#include "host/platform/settings_panes/scripted_settings_panes.h"
#include "host/platform/speech_synthesis/linux_speech_synthesizer.h"
#include "host/platform/speech_synthesis/null_audio_output.h"
#include "host/platform/voice_catalog/linux_voice_catalog.h"
#include "tests/support/pending_events.h"
#include "tests/support/qt_printers.h"
#include "tests/support/wait_until.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <mutex>
#include <numeric>

namespace kelmora::platform {
namespace {

using namespace kelmora::test;
using namespace std::chrono_literals;

// What a synthesizer reported, in order.
class RecordingDelegate final : public SpeechSynthesizerDelegate {
public:
    // One delegate call. The speaking flag is what the synthesizer said of itself during that
    // call, so a test can check state and callback against each other.
    struct Notification {
        std::string kind;
        SpeechUtterancePointer utterance;
        SpeechTextRange range;
        bool speaking = false;
    };

    explicit RecordingDelegate(const SpeechSynthesizing& synthesizer)
        : synthesizer_(synthesizer)
    {
    }

    void didStart(const SpeechUtterancePointer& utterance) override { add("start", utterance); }
    void willSpeakRange(const SpeechUtterancePointer& utterance, SpeechTextRange range) override
    {
        add("word", utterance, range);
    }
    void didFinish(const SpeechUtterancePointer& utterance) override { add("finish", utterance); }
    void didCancel(const SpeechUtterancePointer& utterance) override { add("cancel", utterance); }

    std::vector<std::string> kinds() const
    {
        std::vector<std::string> kinds;
        for (const Notification& notification : notifications)
            kinds.push_back(notification.kind);
        return kinds;
    }
    // Only the last notification counts: the end is either a finish or a cancel, and the waits in
    // the tests poll for it.
    bool ended() const
    {
        return !notifications.empty()
            && (notifications.back().kind == "finish" || notifications.back().kind == "cancel");
    }

    std::vector<Notification> notifications;

private:
    void add(std::string kind, const SpeechUtterancePointer& utterance, SpeechTextRange range = {})
    {
        // Delegate calls have to arrive on the application's main thread, even though rendering
        // happens elsewhere. Checking it here covers every kind of notification.
        EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
        notifications.push_back(Notification{std::move(kind), utterance, range, synthesizer_.isSpeaking()});
    }

    const SpeechSynthesizing& synthesizer_;
};

class LinuxSpeechSynthesizerTest : public ::testing::Test {
protected:
    // A skip raised here keeps the test body from running, so the bodies may use the espeak voice
    // without asking again.
    void SetUp() override
    {
        if (!catalog.voiceWithIdentifier(QString::fromLatin1(espeakVoice)))
            GTEST_SKIP() << "espeak-ng or its English data is not installed";
    }

    SpeechUtterancePointer utterance(const char* identifier, const char* text) const
    {
        auto made = std::make_shared<SpeechUtterance>();
        made->text = QString::fromUtf8(text);
        // The voice has to be in the catalogue, since the optional is dereferenced unchecked.
        // SetUp settles this for the espeak voice; another identifier has to be looked up first by
        // the caller.
        made->voice = *catalog.voiceWithIdentifier(QString::fromLatin1(identifier));
        return made;
    }

    static constexpr const char* espeakVoice = "espeak-ng.en-us.male";
    // The order of these members matters: the catalogue and the synthesizer are built from the
    // engines, and the delegate takes a reference to the synthesizer, so each one has to follow
    // what it uses.
    std::shared_ptr<LinuxSpeechEngines> engines = std::make_shared<LinuxSpeechEngines>();
    std::shared_ptr<ScriptedSettingsPanes> desktop = std::make_shared<ScriptedSettingsPanes>();
    LinuxVoiceCatalog catalog{engines, desktop};
    LinuxSpeechSynthesizer synthesizer{engines, [] { return std::make_unique<NullAudioOutput>(); }};
    RecordingDelegate delegate{synthesizer};
};

TEST_F(LinuxSpeechSynthesizerTest, TheCatalogueListsTheEnginesEnglishVoices)
{
    const QList<InstalledVoice> voices = catalog.speechVoices();
    QStringList identifiers;
    for (const InstalledVoice& voice : voices)
        identifiers.append(voice.identifier);

    EXPECT_TRUE(identifiers.contains(QStringLiteral("espeak-ng.en-gb.female"))) << identifiers.join(u' ').toStdString();
    EXPECT_TRUE(identifiers.contains(QStringLiteral("espeak-ng.en-gb-scotland.male")))
        << identifiers.join(u' ').toStdString();
    EXPECT_TRUE(identifiers.contains(QStringLiteral("flite.cmu_us_slt"))) << identifiers.join(u' ').toStdString();
    for (const InstalledVoice& voice : voices) {
        EXPECT_TRUE(voice.language.startsWith(u"en-")) << voice.language.toStdString();
        // A voice whose gender the engine leaves open would show up here as unspecified.
        EXPECT_NE(voice.gender, InstalledVoiceGender::unspecified) << voice.identifier.toStdString();
    }
    EXPECT_EQ(catalog.voiceWithIdentifier(QStringLiteral("espeak-ng.klingon")), std::nullopt);
    // Further voices come from the desktop's software manager, wherever one is installed.
    EXPECT_TRUE(catalog.openDownloadSettings());
    desktop->setUnavailable(SettingsPane::softwareInstaller);
    EXPECT_FALSE(catalog.openDownloadSettings());
    // Opened once and refused once: the refused request leaves no entry, so a single pane is
    // listed.
    EXPECT_EQ(desktop->opened(), std::vector<SettingsPane>{SettingsPane::softwareInstaller});
}

TEST_F(LinuxSpeechSynthesizerTest, ARealSentenceStartsSpeaksItsWordsInOrderAndFinishesIntoTheNullOutput)
{
    synthesizer.setDelegate(&delegate);
    const SpeechUtterancePointer spoken = utterance(espeakVoice, "Good morning, Anna.");

    synthesizer.speak(spoken);
    // True as soon as speak returns, before the event loop has had a chance to deliver the start.
    EXPECT_TRUE(synthesizer.isSpeaking());
    ASSERT_TRUE(waitUntil([&] { return delegate.ended(); }, 10s));

    const std::vector<std::string> kinds = delegate.kinds();
    // Stops the test here if too little arrived, before front and back are read.
    ASSERT_GE(kinds.size(), 4U);
    EXPECT_EQ(kinds.front(), "start");
    EXPECT_EQ(kinds.back(), "finish");
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "word"), 3);
    qsizetype previousEnd = 0;
    QStringList words;
    for (const auto& notification : delegate.notifications) {
        EXPECT_EQ(notification.utterance, spoken);
        // The flag is already down when the finish is delivered, so a delegate may treat the
        // synthesizer as idle inside that call. During the start and the words it is still up.
        EXPECT_EQ(notification.speaking, notification.kind != "finish") << notification.kind;
        if (notification.kind != "word")
            continue;
        // Words may not overlap or go backwards. In this sentence Good covers 0 to 4, morning 5 to
        // 12 and Anna 14 to 18, the end being exclusive, so the comma and the spaces belong to no
        // word.
        EXPECT_GE(notification.range.location, previousEnd);
        previousEnd = notification.range.location + notification.range.length;
        words.append(spoken->text.mid(notification.range.location, notification.range.length));
    }
    EXPECT_EQ(words, (QStringList{QStringLiteral("Good"), QStringLiteral("morning"), QStringLiteral("Anna")}));
    EXPECT_FALSE(synthesizer.isSpeaking());
}

TEST_F(LinuxSpeechSynthesizerTest, AStopWhileRenderingCancelsOnALaterTurnAndNothingFollows)
{
    synthesizer.setDelegate(&delegate);
    const SpeechUtterancePointer spoken = utterance(espeakVoice, "This sentence is stopped long before its end.");
    synthesizer.speak(spoken);

    EXPECT_TRUE(synthesizer.stopSpeaking(SpeechBoundary::immediate));
    // The state changes at once, but the cancel is not delivered from inside the stop call. The
    // list is therefore still empty on the next line, and the cancel arrives when events are
    // processed.
    EXPECT_FALSE(synthesizer.isSpeaking());
    EXPECT_TRUE(delegate.notifications.empty());
    runPendingEvents();
    // The condition is never true, so the wait always lasts the full 200 milliseconds and gives
    // stray notifications time to appear.
    waitUntil([] { return false; }, 200ms); // whatever the engine still had under way

    // There is no start before the cancel, because the event loop did not run between speak and
    // stop.
    EXPECT_EQ(delegate.kinds(), std::vector<std::string>{"cancel"});
}

TEST_F(LinuxSpeechSynthesizerTest, WritingRendersBuffersOffTheUiThreadEndingWithAnEmptyOne)
{
    for (const char* identifier : {espeakVoice, "flite.cmu_us_rms"}) {
        // The flite voice is optional: without it the loop checks espeak alone.
        if (!catalog.voiceWithIdentifier(QString::fromLatin1(identifier)))
            continue;
        std::mutex mutex;
        std::vector<std::size_t> sizes;
        bool onUiThread = false;
        // The callback runs on another thread and holds references to locals of this iteration,
        // hence the mutex around them. The iteration must not end before the closing empty buffer
        // has arrived.
        synthesizer.write(utterance(identifier, "Hello."), [&](const SpeechAudioBuffer& buffer) {
            const std::scoped_lock lock(mutex);
            // Once true it stays true, so a single buffer delivered on the main thread is enough
            // to fail the check after the wait.
            onUiThread = onUiThread || QThread::currentThread() == QCoreApplication::instance()->thread();
            // This covers the empty closing buffer too, which also has to name a sample rate.
            EXPECT_GT(buffer.sampleRate, 0);
            sizes.push_back(buffer.samples.size());
        });

        ASSERT_TRUE(waitUntil(
            [&] {
                const std::scoped_lock lock(mutex);
                return !sizes.empty() && sizes.back() == 0;
            },
            10s))
            << identifier;
        const std::scoped_lock lock(mutex);
        EXPECT_FALSE(onUiThread);
        // The total proves that audio was really rendered, and the count below it that the empty
        // buffer comes once and serves as nothing but the end mark.
        EXPECT_GT(std::accumulate(sizes.begin(), sizes.end(), std::size_t(0)), 1000U) << identifier;
        EXPECT_EQ(std::count(sizes.begin(), sizes.end(), 0U), 1) << identifier;
    }
}

} // namespace
} // namespace kelmora::platform
