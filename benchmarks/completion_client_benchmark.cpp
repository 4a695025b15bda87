/*
 * Measures the client's side of a chat completion in two ways, over the same roughly 4 KB answer
 * and the same message list. One benchmark calls the encoding, decoding and usage functions
 * directly, without any transport. The other sends a whole completion through the API object to a
 * loopback service and pumps events until it ends. The device, quality and daily usage
 * collaborators are stubs that do next to nothing, so they add little to the figures.
 */
#include "app/channels/contracts/device_identifier_source.h"
#include "app/conversation/client/daily_limit_scope.h"
#include "app/conversation/client/worker_language_model_api.h"
#include "app/core/diagnostics/quality_event.h"
#include "base/clock.h"
#include "benchmarks/benchmark_main.h"
#include "tests/support/loopback_tutoring_service.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace kelmora::test {
namespace {

class FixedDeviceIdentifier : public DeviceIdentifierSource {
public:
    QCoro::Task<QString> deviceIdentifierHash() override { co_return QString(64, u'a'); }
};

class IgnoredQualityEvents : public QualityEventSink {
public:
    void report(const QualityEvent&) override { }
};

class IgnoredDailyUsage : public DailyUsageSink {
public:
    void remainingSecondsObserved(qint64, const std::optional<QString>&) override { }
    void limitReached(DailyLimitScope) override { }
};

// A chat completion whose content is about 4 KB of JSON text.
QByteArray fourKilobyteAnswer()
{
    // The sentence is 58 bytes long, so the loop stops after 69 copies, at 4,002 bytes.
    QByteArray reply;
    while (reply.size() < 4000)
        reply += "That sounds like a lovely weekend, tell me more about it. ";
    // The content is itself JSON inside a JSON string, hence the escaped quotes around the reply.
    // The repeated sentence goes in as it is, which works only while it holds no quote, backslash
    // or line break.
    return R"({"id":"x","usage":{"prompt_cache_hit_tokens":1200,"prompt_cache_miss_tokens":300,"completion_tokens":900},)"
           R"("choices":[{"index":0,"message":{"role":"assistant","content":"{\"reply\":\")"
        + reply + R"(\"}"},"finish_reason":"stop"}]})";
}

QList<LanguageModelMessage> tutorMessages()
{
    // Gives 41 messages: one system prompt of 6,000 characters, then 20 pairs of 47 and 300
    // characters, 12,940 characters in all.
    QList<LanguageModelMessage> messages{{QStringLiteral("system"), QString(6000, u'p')}};
    for (int turn = 0; turn < 20; ++turn) {
        messages.append({QStringLiteral("user"), QStringLiteral("I goes to the cinema with my friends yesterday.")});
        messages.append({QStringLiteral("assistant"), QString(300, u'r')});
    }
    return messages;
}

// The client's own work for one completion: the request body, the answer decoded and judged, the
// usage counted.
void completionClientWork(benchmark::State& state)
{
    const QByteArray answer = fourKilobyteAnswer();
    const QList<LanguageModelMessage> messages = tutorMessages();
    const CompletionCallIds ids{QStringLiteral("tutor_initial"), QStringLiteral("llm-1")};
    ModelUsageCollector collector;
    for (auto _ : state) {
        benchmark::DoNotOptimize(encodeCompletionBody({defaultLanguageModelId, messages, ids.requestId}));
        const QString body = answerBodyText(answer);
        const ProviderResponse response{decodeSuccessfulBody(body, ids), body, 200, std::nullopt};
        // Both dereferences rely on the usage object that the fixed answer carries.
        collector.add(*modelUsageFromProvider(*json::findMember(response.object, "usage"), defaultLanguageModelId));
        benchmark::DoNotOptimize(completionOf(response, ids));
    }
    // Encoded once more after the loop, so reading the size is not timed.
    state.counters["request_bytes"]
        = double(encodeCompletionBody({defaultLanguageModelId, messages, ids.requestId}).size());
}

BENCHMARK(completionClientWork);

// One whole completion over the loopback stand-in, which serves it on the same thread: an upper
// bound of the client's UI-thread time.
void completionOverLoopback(benchmark::State& state)
{
    LoopbackTutoringService service;
    service.route(QString::fromLatin1(LoopbackTutoringService::completionPath),
                  {LoopbackResponse::json(200, fourKilobyteAnswer())});
    SystemClock clock;
    FixedDeviceIdentifier device;
    IgnoredQualityEvents quality;
    IgnoredDailyUsage daily;
    WorkerLanguageModelApi api(service.baseUrl(), {clock, device, quality, daily});
    const CompletionCall call{tutorMessages(), QStringLiteral("tutor_initial"), std::nullopt};
    const auto collector = std::make_shared<ModelUsageCollector>();
    const LlmCallContext context = LlmCallContext{}.withUsageCollector(collector);
    for (auto _ : state) {
        QCoro::Task<RawCompletion> completion = api.complete(call, context);
        // The service answers on this same thread, so without pumping events here the request
        // would never be served.
        while (!completion.isReady())
            QCoreApplication::processEvents();
    }
    // Each answer reports 900 completion tokens and one collector serves the whole run, so 10
    // iterations must add up to 9,000. The loop never reads a completion's result; this sum is
    // what shows that the answers were processed.
    if (collector->usage().completionTokens != 900 * qint64(state.iterations()))
        state.SkipWithError("usage not booked");
}

BENCHMARK(completionOverLoopback)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

} // namespace
} // namespace kelmora::test

int main(int argc, char** argv)
{
    return kelmora::test::runBenchmarksInApplication(argc, argv);
}
