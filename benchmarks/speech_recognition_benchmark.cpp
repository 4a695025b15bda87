#include "benchmarks/benchmark_main.h"
#include "host/platform/speech_recognizer/pocketsphinx_speech_recognizer.h"
#include "tests/support/flite_speech.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <optional>
#include <thread>
#include <vector>

namespace kelmora::platform {
namespace {

using namespace kelmora::test;
using namespace std::chrono_literals;

constexpr size_t bufferFrames = 1024;
constexpr size_t sampleRate = 16000;

// About ten seconds of speech by flite's US female voice, cut to exactly ten.
const std::optional<std::vector<qint16>>& tenSecondsOfSpeech()
{
    static const std::optional<std::vector<qint16>> speech = [] {
        std::optional<std::vector<qint16>> spoken = spokenByFlite(QStringLiteral(
            "Yesterday I went to the market near my house to buy some vegetables and fresh bread. "
            "The weather was cold but sunny, so I decided to walk instead of taking the bus. "
            "On the way back I met an old friend and we talked about our plans for the summer holidays."));
        if (spoken && spoken->size() >= 10 * sampleRate)
            spoken->resize(10 * sampleRate);
        else
            spoken.reset();
        return spoken;
    }();
    return speech;
}

double processCpuSeconds()
{
    return double(std::clock()) / CLOCKS_PER_SEC;
}

// Ten seconds of speech fed at the pace of a microphone, then the time from the end of the audio
// to the final transcript (the iteration's time). The counter "cpu_while_listening" is the
// process's CPU time while the audio came in, as a share of one core.
void finalTranscriptLatency(benchmark::State& state)
{
    const std::optional<std::vector<qint16>>& speech = tenSecondsOfSpeech();
    const QString model = PocketsphinxSpeechRecognizer::debianEnglishModelFolder();
    if (!speech || !PocketsphinxSpeechRecognizer::hasModel(model)) {
        state.SkipWithError("flite or the pocketsphinx English model is not installed");
        return;
    }
    PocketsphinxSpeechRecognizer recognizer(model);
    // The decoder loads on first use: a short task first, so that no iteration waits for it.
    bool warm = false;
    const auto warmUp = recognizer.startTask(
        QStringLiteral("en-US"), [&](const SpeechRecognitionReport& report) { warm = report.isFinal || report.error; });
    warmUp->append(std::span<const qint16>(*speech).first(sampleRate));
    warmUp->endAudio();
    while (!warm)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    double listeningCpu = 0;
    QString transcript;
    for (auto _ : state) {
        bool ended = false;
        const auto task = recognizer.startTask(QStringLiteral("en-US"), [&](const SpeechRecognitionReport& report) {
            if (report.isFinal || report.error) {
                ended = true;
                transcript = report.text.value_or(QString());
            }
        });
        const double cpuBefore = processCpuSeconds();
        auto due = std::chrono::steady_clock::now();
        for (size_t offset = 0; offset < speech->size(); offset += bufferFrames) {
            task->append(
                std::span<const qint16>(*speech).subspan(offset, std::min(bufferFrames, speech->size() - offset)));
            due += std::chrono::microseconds(1'000'000 * bufferFrames / sampleRate);
            // Sleeps like a thread waiting for the microphone, so that only the decoder's work counts.
            std::this_thread::sleep_until(due);
            QCoreApplication::processEvents();
        }
        listeningCpu += (processCpuSeconds() - cpuBefore) / 10.0;
        QElapsedTimer latency;
        latency.start();
        task->endAudio();
        while (!ended)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        state.SetIterationTime(double(latency.nsecsElapsed()) / 1e9);
    }
    state.counters["cpu_while_listening"] = listeningCpu / double(state.iterations());
    state.SetLabel(transcript.left(60).toStdString());
}

BENCHMARK(finalTranscriptLatency)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace kelmora::platform

int main(int argc, char** argv)
{
    return kelmora::test::runBenchmarksInApplication(argc, argv);
}
