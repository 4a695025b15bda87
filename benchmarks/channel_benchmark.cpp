/*
 * Times one method call from the library end of a channel to the host's handler and back, inside
 * one process. Both ends share one Messenger and one channel name. A small coroutine awaits the
 * reply and writes it into a variable of the benchmark, which pumps Qt events until the coroutine
 * has finished.
 */
#include "benchmarks/benchmark_main.h"
#include "engine/host_method_channel.h"
#include "engine/messenger.h"
#include "engine/method_channel.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace kelmora::engine {
namespace {

// Arguments and answer are taken by reference, so the caller must keep both alive until the task
// is ready.
QCoro::Task<void> callOnce(const MethodChannel& library, const ChannelValue& arguments, ChannelValue& answer)
{
    const QString method = QStringLiteral("speak");
    answer = co_await library.invoke(method, arguments);
}

// One call with a small map, from the library's invoke through the host's handler and back.
void methodCallRoundTrip(benchmark::State& state)
{
    Messenger messenger;
    HostMethodChannel host(messenger, QStringLiteral("kelmora/speech_synthesis"));
    host.setHandler([](const MethodCall& call, MethodReply reply) {
        reply.success(call.arguments.value(QStringLiteral("partIndex")));
    });
    const MethodChannel library(messenger, QStringLiteral("kelmora/speech_synthesis"));
    const ChannelValue arguments{
        {"text", "How was your weekend?"},
        {"voiceId", "com.apple.voice.premium.en-US.Zoe"},
        {"postUtteranceDelayMilliseconds", 450},
        {"partIndex", 2},
    };

    ChannelValue answer;
    for (auto _ : state) {
        const QCoro::Task<void> call = callOnce(library, arguments, answer);
        while (!call.isReady())
            QCoreApplication::processEvents();
        benchmark::DoNotOptimize(answer);
    }
    // The handler echoes partIndex, so the answer must be 2; each call overwrites it, so only the
    // last is checked.
    if (answer != ChannelValue(2))
        state.SkipWithError("wrong answer");
}

BENCHMARK(methodCallRoundTrip);

} // namespace
} // namespace kelmora::engine

int main(int argc, char** argv)
{
    return kelmora::test::runBenchmarksInApplication(argc, argv);
}
