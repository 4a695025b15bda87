#include "benchmarks/benchmark_main.h"
#include "host/platform/settings_panes/scripted_settings_panes.h"
#include "host/platform/speech_synthesis/linux_speech_synthesizer.h"
#include "host/platform/voice_catalog/linux_voice_catalog.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <optional>

namespace kelmora::platform {
namespace {

// A 200-character tutor reply.
const QString reply = QStringLiteral("That sounds like a lovely weekend. When you say you went hiking, do you mean a "
                                     "short walk or a longer trip in the mountains? "
                                     "Tell me what you saw on the way and how you felt. Did anyone come with you?");

// Plays nothing and notes when the first samples arrive.
class FirstWriteOutput final : public AudioOutput {
public:
    explicit FirstWriteOutput(std::optional<qint64>& firstWriteAt, const QElapsedTimer& clock)
        : firstWriteAt_(firstWriteAt)
        , clock_(clock)
    {
    }
    void start(int) override { }
    void write(const std::vector<std::int16_t>& samples) override
    {
        // Empty buffers don't count, and later ones leave the first reading alone until the
        // benchmark resets it.
        if (!firstWriteAt_ && !samples.empty())
            firstWriteAt_ = clock_.nsecsElapsed();
    }
    void pump() override { }
    std::int64_t playedSamples() const override { return 0; }
    void stop() override { }

private:
    std::optional<qint64>& firstWriteAt_;
    const QElapsedTimer& clock_;
};

// From speak() to the first audio buffer handed to the output, for a 200-character reply.
void firstAudioBuffer(benchmark::State& state, const char* voiceIdentifier)
{
    auto engines = std::make_shared<LinuxSpeechEngines>();
    LinuxVoiceCatalog catalog(engines, std::make_shared<ScriptedSettingsPanes>());
    const std::optional<InstalledVoice> voice = catalog.voiceWithIdentifier(QString::fromLatin1(voiceIdentifier));
    if (!voice) {
        state.SkipWithError("the voice is not installed");
        return;
    }
    QElapsedTimer clock;
    clock.start();
    // Declared, like the clock, before the synthesizer and so destroyed after it: the outputs made
    // by the factory below hold references to both.
    std::optional<qint64> firstWriteAt;
    LinuxSpeechSynthesizer synthesizer(engines,
                                       [&] { return std::make_unique<FirstWriteOutput>(firstWriteAt, clock); });
    auto utterance = std::make_shared<SpeechUtterance>();
    utterance->text = reply;
    utterance->voice = *voice;

    for (auto _ : state) {
        firstWriteAt.reset();
        const qint64 spokenAt = clock.nsecsElapsed();
        synthesizer.speak(utterance);
        // The reading is taken inside write(), so the polling step of about 1 ms doesn't add to
        // the result.
        while (!firstWriteAt)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        // Nanoseconds to the seconds that manual timing expects: spoken at 1,000,000,000 and
        // written at 1,045,000,000 gives 0.045, shown as 45 ms.
        state.SetIterationTime(double(*firstWriteAt - spokenAt) / 1e9);
        synthesizer.stopSpeaking(SpeechBoundary::immediate);
        engines->availableVoices(); // waits until the engine thread has dropped the rest of the rendering
        // Handles events still queued for this thread, so they don't fall into the next
        // iteration's timed wait.
        QCoreApplication::processEvents();
    }
}

BENCHMARK_CAPTURE(firstAudioBuffer, espeakNg, "espeak-ng.en-us.female")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(firstAudioBuffer, flite, "flite.cmu_us_slt")->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
} // namespace kelmora::platform

int main(int argc, char** argv)
{
    return kelmora::test::runBenchmarksInApplication(argc, argv);
}
