/*
 * Runs WorkerLanguageModelApi against a loopback HTTP service and checks what it sends, how it
 * maps answers to a RawCompletion or a LanguageModelException, and what it reports on the side.
 * The fixture queues answers on the service, starts calls through complete() and reads the
 * recorded requests, quality events and daily usage. Network traffic takes real time while the
 * client's time-outs follow the VirtualClock, so tests that mix the two must wait for the request
 * before they move the clock. The last test covers runWithModelAttribution without any network.
 */
#include "app/channels/contracts/device_identifier_source.h"
#include "app/conversation/client/daily_limit_scope.h"
#include "app/conversation/client/worker_language_model_api.h"
#include "app/core/diagnostics/quality_event.h"
#include "app/learner_language/learner_language_source.h"
#include "tests/support/failure_of.h"
#include "tests/support/loopback_tutoring_service.h"
#include "tests/support/pending_events.h"
#include "tests/support/qt_printers.h"
#include "tests/support/task_probe.h"
#include "tests/support/virtual_clock.h"
#include "tests/support/wait_until.h"

#include <QTcpServer>

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

using namespace std::chrono_literals;

const QString hash = QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");

class ScriptedDeviceIdentifier : public DeviceIdentifierSource {
public:
    QCoro::Task<QString> deviceIdentifierHash() override
    {
        // The co_return below makes this a coroutine, so the StateError is stored in the task and
        // reaches the client when it awaits the identifier.
        if (!available)
            throw StateError(QStringLiteral("no identifier"));
        co_return hash;
    }
    bool available = true;
};

class RecordingQualityEvents : public QualityEventSink {
public:
    void report(const QualityEvent& event) override { names.append(event.name); }
    QStringList names;
};

// Header observations and refusals go into separate lists, so a test can show that a refusal
// reports its limit without reporting remaining seconds.
class RecordingDailyUsage : public DailyUsageSink {
public:
    void remainingSecondsObserved(qint64 seconds, const std::optional<QString>& day) override
    {
        observations.append({seconds, day});
    }
    void limitReached(DailyLimitScope scope) override { limits.append(scope); }

    QList<QPair<qint64, std::optional<QString>>> observations;
    QList<DailyLimitScope> limits;
};

QByteArray
chatCompletion(const QByteArray& content, const QByteArray& finishReason = "stop",
               const QByteArray& usage
               = R"({"prompt_cache_hit_tokens":1000,"prompt_cache_miss_tokens":2000,"completion_tokens":500})")
{
    // content and usage are pasted in as raw JSON, so a text must bring its own quotes and
    // escapes. The default usage holds 1000 + 2000 prompt tokens, which is the 3000 that the
    // measurement checks expect.
    return R"({"usage":)" + usage + R"(,"choices":[{"message":{"role":"assistant","content":)" + content
        + R"(},"finish_reason":")" + finishReason + R"("}]})";
}

class WorkerLanguageModelApiTest : public ::testing::Test {
protected:
    // The client has to work on these very objects, because tests change them after it is built,
    // as with device.available, or read from them what it reported.
    WorkerLanguageModelApiServices services() { return {clock, device, quality, daily}; }

    CompletionCall call(const QString& operation = QStringLiteral("tutor_translation"))
    {
        return CompletionCall{{{QStringLiteral("system"), QStringLiteral("Translate.")},
                               {QStringLiteral("user"), QStringLiteral("Zażółć")}},
                              operation,
                              std::nullopt};
    }

    // The answers in turn, the last one repeated.
    void answer(QList<LoopbackResponse> responses)
    {
        service.route(QString::fromLatin1(service.completionPath), std::move(responses));
    }

    QCoro::Task<RawCompletion> complete(CompletionCall completionCall, LlmCallContext context = {})
    {
        return api.complete(std::move(completionCall), std::move(context));
    }

    std::optional<LanguageModelException> failureOfCall(LlmCallContext context = {})
    {
        return failureOf<LanguageModelException>(complete(call(), std::move(context)));
    }

    LoopbackTutoringService service;
    // A fixed start makes the request id and the local date predictable. Time stands still until a
    // test advances the clock.
    VirtualClock clock{QDateTime(QDate(2025, 1, 9), QTime(12, 0), Qt::UTC)};
    ScriptedDeviceIdentifier device;
    RecordingQualityEvents quality;
    RecordingDailyUsage daily;
    // Must stay the last member: its initialiser asks the service for its URL and passes on the
    // fakes above, which have to be constructed by then.
    WorkerLanguageModelApi api{service.baseUrl(), services()};
};

TEST_F(WorkerLanguageModelApiTest, SendsTheExactBodyAndHeadersAndReturnsTheTrimmedText)
{
    // The escapes belong to the JSON, so the decoded content has two leading spaces and a trailing
    // newline. Both must be gone from completion.text, while the inner quotes remain.
    answer({LoopbackResponse::json(200, chatCompletion(R"("  {\"text\":\"Hi\"}\n")"))});
    const RawCompletion completion = runCoroutine(complete(call()));

    ASSERT_EQ(service.requests().size(), 1);
    const LoopbackRequest& request = service.requests().front();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, QStringLiteral("/api/language-model/complete"));
    // The client creates the id itself, so it is taken from the completion and put into the
    // expected body.
    const QByteArray requestId = completion.requestId.toLatin1();
    // The comparison is byte for byte, so the order of the keys counts, and the Polish letters
    // must go out as UTF-8 rather than as escapes.
    EXPECT_EQ(request.body,
              R"({"model":"deepseek-flash","messages":[{"role":"system","content":"Translate."},)"
              R"({"role":"user","content":"Zażółć"}],"temperature":0,"response_format":{"type":"json_object"},)"
              R"("stream":false,"request_id":")"
                  + requestId + R"("})");
    EXPECT_EQ(request.header("Content-Type"), "application/json; charset=utf-8");
    EXPECT_EQ(request.header("X-KL-Device"), hash.toLatin1());
    // The date is the local one, not UTC; the expectation converts in the same way and so holds in
    // whatever time zone the test runs.
    EXPECT_EQ(request.header("X-KL-Local-Date"), clock.now().toLocalTime().date().toString(Qt::ISODate).toLatin1());

    EXPECT_EQ(completion.text, QStringLiteral(R"({"text":"Hi"})"));
    EXPECT_EQ(completion.httpStatus, 200);
    EXPECT_EQ(completion.operation, QStringLiteral("tutor_translation"));
    EXPECT_TRUE(completion.requestId.startsWith(QStringLiteral("llm-")));
    // The first id is the clock's time in microseconds, hence the factor 1000 on the milliseconds.
    EXPECT_EQ(completion.requestId, QStringLiteral("llm-") + QString::number(clock.now().toMSecsSinceEpoch() * 1000));
    EXPECT_TRUE(completion.rawBody.contains(QStringLiteral("finish_reason")));
}

TEST_F(WorkerLanguageModelApiTest, ContextModelIsSentAndEveryCallHasItsOwnRequestId)
{
    // One answer is enough for both calls because the last one is repeated.
    answer({LoopbackResponse::json(200, chatCompletion(R"("ok")"))});
    const auto context = LlmCallContext{}.withLanguageModel(QStringLiteral("deepseek-v4-flash"));
    const RawCompletion first = runCoroutine(complete(call(), context));
    const RawCompletion second = runCoroutine(complete(call(), context));
    EXPECT_NE(first.requestId, second.requestId);
    // The clock does not move between the calls, so the time alone would give the same id twice;
    // the second must still be larger. mid(4) drops the llm- prefix to compare numbers.
    EXPECT_LT(first.requestId.mid(4).toLongLong(), second.requestId.mid(4).toLongLong());
    EXPECT_TRUE(service.requests().front().body.startsWith(R"({"model":"deepseek-v4-flash",)"));
}

// httpStatus and keepsBody describe what the exception should carry, not what the service sent: an
// unreadable answer with status 200 expects neither a status nor a body.
struct AnswerCase {
    const char* name;
    LoopbackResponse response;
    QString code;
    std::optional<int> httpStatus;
    bool keepsBody;
};

// Lets GoogleTest print the row by name. It is found through the namespace of AnswerCase and must
// stay in it.
void PrintTo(const AnswerCase& answerCase, std::ostream* out)
{
    *out << answerCase.name;
}

// The fixture is a plain Test, so the parameter comes in through WithParamInterface; TestWithParam
// would bring in a second Test base.
class WorkerAnswerMappingTest : public WorkerLanguageModelApiTest, public ::testing::WithParamInterface<AnswerCase> { };

TEST_P(WorkerAnswerMappingTest, AnswerEndsInItsCode)
{
    const AnswerCase& answerCase = GetParam();
    answer({answerCase.response});
    const auto failure = failureOfCall();
    ASSERT_TRUE(failure);
    // Refers into the optional above, which therefore has to stay in scope for the checks.
    const LanguageModelFailure& details = failure->failure();
    EXPECT_EQ(details.code, answerCase.code);
    EXPECT_EQ(failure->text(), QStringLiteral("LanguageModelException(%1)").arg(answerCase.code));
    EXPECT_EQ(details.httpStatus, answerCase.httpStatus);
    EXPECT_EQ(details.operation, QStringLiteral("tutor_translation"));
    ASSERT_TRUE(details.requestId);
    EXPECT_TRUE(details.requestId->startsWith(QStringLiteral("llm-")));
    // An empty body that is kept differs from no body: the empty body row expects an empty string
    // here, not a missing value.
    if (answerCase.keepsBody)
        EXPECT_EQ(details.rawProviderResponse, QString::fromUtf8(answerCase.response.body));
    else
        EXPECT_FALSE(details.rawProviderResponse);
    // No row is a daily limit refusal, not even the 429 ones, so nothing may reach the scope, the
    // events or the usage sink.
    EXPECT_FALSE(details.dailyLimitScope);
    EXPECT_TRUE(quality.names.isEmpty());
    EXPECT_TRUE(daily.limits.isEmpty());
}

// The rows fix the order of the checks. Invalid UTF-8 in a 500 answer gives invalid_json, so the
// body is decoded before the status is judged. A redirect is reported as http_302 instead of being
// followed. A body that is blank or is JSON of the wrong type is kept, whereas one that cannot be
// decoded is not. Valid objects without usable content give invalid_model_response and keep both
// status and body.
INSTANTIATE_TEST_SUITE_P(
    Answers, WorkerAnswerMappingTest,
    ::testing::Values(
        AnswerCase{"redirect", LoopbackResponse{302, {{"Location", "/api/elsewhere"}}, "moved"},
                   QStringLiteral("http_302"), 302, true},
        AnswerCase{"not found", LoopbackResponse::json(404, "{}"), QStringLiteral("http_404"), 404, true},
        AnswerCase{"server error", LoopbackResponse::json(503, "busy"), QStringLiteral("http_503"), 503, true},
        AnswerCase{"429 of another kind", LoopbackResponse::json(429, R"({"error":"slow_down"})"),
                   QStringLiteral("http_429"), 429, true},
        AnswerCase{"429 with a list", LoopbackResponse::json(429, R"(["daily_limit_reached"])"),
                   QStringLiteral("http_429"), 429, true},
        AnswerCase{"empty body", LoopbackResponse::json(200, ""), QStringLiteral("invalid_json"), std::nullopt, true},
        AnswerCase{"blank body", LoopbackResponse::json(200, " \n\t"), QStringLiteral("invalid_json"), std::nullopt,
                   true},
        AnswerCase{"JSON list", LoopbackResponse::json(200, "[1,2]"), QStringLiteral("invalid_json"), std::nullopt,
                   true},
        AnswerCase{"JSON text", LoopbackResponse::json(200, R"("text")"), QStringLiteral("invalid_json"), std::nullopt,
                   true},
        AnswerCase{"not JSON", LoopbackResponse::json(200, "<html>"), QStringLiteral("invalid_json"), std::nullopt,
                   false},
        AnswerCase{"truncated JSON", LoopbackResponse::json(200, R"({"choices":[)"), QStringLiteral("invalid_json"),
                   std::nullopt, false},
        AnswerCase{"invalid UTF-8", LoopbackResponse::json(200, "{\"a\":\"\xC3\x28\"}"), QStringLiteral("invalid_json"),
                   std::nullopt, false},
        AnswerCase{"invalid UTF-8 in a refusal", LoopbackResponse::json(500, "\xFF"), QStringLiteral("invalid_json"),
                   std::nullopt, false},
        AnswerCase{"no choices", LoopbackResponse::json(200, R"({"usage":{}})"),
                   QStringLiteral("invalid_model_response"), 200, true},
        AnswerCase{"choices not a list", LoopbackResponse::json(200, R"({"choices":{"message":{"content":"x"}}})"),
                   QStringLiteral("invalid_model_response"), 200, true},
        AnswerCase{"empty choices", LoopbackResponse::json(200, R"({"choices":[]})"),
                   QStringLiteral("invalid_model_response"), 200, true},
        AnswerCase{"choice not an object", LoopbackResponse::json(200, R"({"choices":["x"]})"),
                   QStringLiteral("invalid_model_response"), 200, true},
        AnswerCase{"content not text", LoopbackResponse::json(200, R"({"choices":[{"message":{"content":5}}]})"),
                   QStringLiteral("invalid_model_response"), 200, true},
        AnswerCase{"message not an object", LoopbackResponse::json(200, R"({"choices":[{"message":"x"}]})"),
                   QStringLiteral("invalid_model_response"), 200, true},
        AnswerCase{"blank content", LoopbackResponse::json(200, chatCompletion(R"(" \n ")")),
                   QStringLiteral("invalid_model_response"), 200, true},
        AnswerCase{"reset after the head", LoopbackResponse::resetAfter(200, chatCompletion(R"("ok")"), 10),
                   QStringLiteral("worker_transport"), std::nullopt, false}));

TEST_F(WorkerLanguageModelApiTest, TruncatedAnswerFailsEvenWithCompleteContentAndKeepsIt)
{
    // The content is complete JSON on purpose: finish_reason length must win over text that would
    // parse.
    answer({LoopbackResponse::json(200, chatCompletion(R"("{\"a\":1}")", "length"))});
    const auto failure = failureOfCall();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->code(), QStringLiteral("model_response_truncated"));
    // The text is kept beside the error, already decoded from its JSON string.
    EXPECT_EQ(failure->failure().candidateContent, QStringLiteral(R"({"a":1})"));
    EXPECT_EQ(failure->failure().httpStatus, 200);
    EXPECT_TRUE(failure->failure().rawProviderResponse);
}

TEST_F(WorkerLanguageModelApiTest, DailyLimitRefusalCarriesItsScopeAndIsReportedOnce)
{
    struct ScopeCase {
        QByteArray body;
        DailyLimitScope scope;
        QString eventName;
    };
    // Without a scope in the body the limit counts as that of the device; only the third row names
    // the service.
    const QList<ScopeCase> cases{
        {R"({"error":"daily_limit_reached"})", DailyLimitScope::device, QStringLiteral("daily_limit_device")},
        {R"({"error":"daily_limit_reached","scope":"device"})", DailyLimitScope::device,
         QStringLiteral("daily_limit_device")},
        {R"({"error":"daily_limit_reached","scope":"service"})", DailyLimitScope::service,
         QStringLiteral("daily_limit_service")},
    };
    QList<LoopbackResponse> responses;
    // The header is present here so that the check for no observations below has something to
    // ignore.
    for (const ScopeCase& scopeCase : cases)
        responses.append(LoopbackResponse::json(429, scopeCase.body, {{"X-KL-Remaining-Seconds", "0"}}));
    answer(responses);
    // The service answers in queue order, so this loop must go through the cases in the same order
    // as the one that built the queue.
    for (const ScopeCase& scopeCase : cases) {
        SCOPED_TRACE(scopeCase.body.toStdString());
        // Both lists are emptied per case, so the comparisons below also prove that a refusal is
        // reported once and not twice.
        quality.names.clear();
        daily.limits.clear();
        const auto failure = failureOfCall();
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->code(), QStringLiteral("http_429"));
        EXPECT_EQ(failure->failure().httpStatus, 429);
        EXPECT_EQ(failure->failure().dailyLimitScope, scopeCase.scope);
        EXPECT_EQ(quality.names, QStringList{scopeCase.eventName});
        EXPECT_EQ(daily.limits, QList<DailyLimitScope>{scopeCase.scope});
        // The headers of a refusal are not read.
        EXPECT_TRUE(daily.observations.isEmpty());
    }
}

TEST_F(WorkerLanguageModelApiTest, RemainingSecondsHeaderIsObservedOnlyWhenItIsAnInteger)
{
    struct HeaderCase {
        HttpHeaders headers;
        std::optional<QPair<qint64, std::optional<QString>>> observed;
    };
    // Zero is a valid observation and differs from a missing header. 12.5 is not cut to 12 but
    // ignored, and a number beyond the qint64 range is limited to its maximum. The day is passed
    // on only if its header is there.
    const QList<HeaderCase> cases{
        {{}, std::nullopt},
        {{{"X-KL-Remaining-Seconds", "abc"}}, std::nullopt},
        {{{"X-KL-Remaining-Seconds", "12.5"}}, std::nullopt},
        {{{"X-KL-Remaining-Seconds", "0"}}, QPair<qint64, std::optional<QString>>{0, std::nullopt}},
        {{{"X-KL-Remaining-Seconds", "1860"}, {"X-KL-Day", "2025-01-09"}},
         QPair<qint64, std::optional<QString>>{1860, QStringLiteral("2025-01-09")}},
        {{{"X-KL-Remaining-Seconds", "99999999999999999999999"}},
         QPair<qint64, std::optional<QString>>{std::numeric_limits<qint64>::max(), std::nullopt}},
    };
    QList<LoopbackResponse> responses;
    for (const HeaderCase& headerCase : cases)
        responses.append(LoopbackResponse::json(200, chatCompletion(R"("ok")"), headerCase.headers));
    answer(responses);
    for (const HeaderCase& headerCase : cases) {
        // Cleared before the call, so an observation of the previous case cannot stand in for a
        // missing one.
        daily.observations.clear();
        runCoroutine(complete(call()));
        if (headerCase.observed)
            EXPECT_EQ(daily.observations, (QList<QPair<qint64, std::optional<QString>>>{*headerCase.observed}));
        else
            EXPECT_TRUE(daily.observations.isEmpty());
    }
}

TEST_F(WorkerLanguageModelApiTest, UsageIsBookedBeforeTheAnswerIsJudged)
{
    const auto collector = std::make_shared<ModelUsageCollector>();
    const auto context = LlmCallContext{}.withUsageCollector(collector);
    // Three answers for three calls: blank content with the default usage, a good answer with a
    // small usage, and a good answer without usage.
    answer(
        {LoopbackResponse::json(200, chatCompletion(R"("  ")")),
         LoopbackResponse::json(200, chatCompletion(R"("ok")", "stop", R"({"prompt_tokens":7,"completion_tokens":1})")),
         LoopbackResponse::json(200, R"({"choices":[{"message":{"content":"ok"}}]})")});
    // This call fails because its content is blank, yet its tokens were spent and must appear in
    // the collector.
    EXPECT_TRUE(failureOf<LanguageModelException>(complete(call(QStringLiteral("tutor_initial")), context)));
    // The cost is 1000 x 0.0045 + 2000 x 0.225 + 500 x 0.9 = 904.5 millionths.
    EXPECT_EQ(collector->usage(), (ModelUsage{1000, 2000, 500, 0.0009045, 0}));
    // "Translate." and "Zażółć": 10 + 6 UTF-16 units; 3000 input tokens.
    EXPECT_EQ(collector->inputCharacters(), 16);
    EXPECT_EQ(collector->inputTokens(), 3000);

    runCoroutine(complete(call(QStringLiteral("tutor_repair")), context));
    // The 7 prompt tokens come without cache fields and count as misses: 2000 + 7.
    EXPECT_EQ(collector->usage().cacheMissTokens, 2007);
    EXPECT_EQ(collector->inputTokens(), 3000) << "a repair never changes the measurement";

    // The operation is one that does set the measurement, so the unchanged 3000 is due to the
    // missing usage and not to the operation.
    runCoroutine(complete(call(QStringLiteral("tutor_initial")), context));
    EXPECT_EQ(collector->usage().cacheMissTokens, 2007) << "an answer without usage adds nothing";
    EXPECT_EQ(collector->inputTokens(), 3000);
}

TEST_F(WorkerLanguageModelApiTest, UnavailableDeviceIdentifierSendsNothing)
{
    // The identifier is needed for a request header, so the call has to fail before anything is
    // sent. The failure still names the operation.
    device.available = false;
    const auto failure = failureOfCall();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->code(), QStringLiteral("device_identifier_unavailable"));
    EXPECT_EQ(failure->failure().operation, QStringLiteral("tutor_translation"));
    EXPECT_TRUE(service.requests().isEmpty());
}

TEST_F(WorkerLanguageModelApiTest, RefusedConnectionIsATransportFailure)
{
    // Listening briefly obtains a free port from the system; once the server is closed nothing
    // accepts connections on it.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QUrl url(QStringLiteral("http://127.0.0.1:%1/api").arg(closed.serverPort()));
    closed.close();
    // A client of its own is needed because the fixture's client is tied to the running service.
    WorkerLanguageModelApi unreachable(url, services());
    const auto failure = failureOf<LanguageModelException>(unreachable.complete(call(), {}));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->code(), QStringLiteral("worker_transport"));
}

TEST_F(WorkerLanguageModelApiTest, OversizedBodyIsATransportFailure)
{
    // The content alone has as many bytes as the limit allows, so the quotes and the JSON around
    // it push the whole body over. The status of 200 does not help: the answer counts as not
    // received.
    answer({LoopbackResponse::json(200, chatCompletion('"' + QByteArray(maximumAnswerBodyBytes, 'a') + '"'))});
    const auto failure = failureOfCall();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->code(), QStringLiteral("worker_transport"));
}

TEST_F(WorkerLanguageModelApiTest, EachPhaseHasItsOwnTimeOutOnTheClock)
{
    struct PhaseCase {
        LoopbackResponse response;
        std::optional<std::chrono::milliseconds> phaseTimeout;
        std::chrono::milliseconds expected;
    };
    // The first row stalls before the head and the second within the body, both under the default
    // of 20 s. The third shows that a call can bring its own limit, here 5 s.
    const QList<PhaseCase> cases{
        {LoopbackResponse::silence(), std::nullopt, 20s},
        {LoopbackResponse::stallAfter(200, chatCompletion(R"("ok")"), 5), std::nullopt, 20s},
        {LoopbackResponse::silence(), WorkerLanguageModelApi::paragraphSplitPhaseTimeout, 5s},
    };
    QList<LoopbackResponse> responses;
    for (const PhaseCase& phaseCase : cases)
        responses.append(phaseCase.response);
    answer(responses);
    for (const PhaseCase& phaseCase : cases) {
        // Requests of earlier cases stay in the list, so the wait below has to count from here.
        const qsizetype before = service.requests().size();
        CompletionCall slowCall = call();
        slowCall.phaseTimeout = phaseCase.phaseTimeout;
        TaskProbe<RawCompletion> probe(complete(slowCall));
        // Moving the clock before the request has arrived could time out an earlier phase than the
        // one meant.
        ASSERT_TRUE(service.waitForRequests(before + 1));
        // The head (and the start of the body) arrive before the clock moves.
        waitUntil([] { return false; }, 100ms);
        // For a limit of 20 s the clock stops at 19999 ms, where the call must still be open; the
        // next millisecond has to end it.
        clock.advance(phaseCase.expected - 1ms);
        runPendingEvents();
        EXPECT_FALSE(probe.isDone());
        clock.advance(1ms);
        // The limit has expired on the virtual clock, but the call may still need turns of the
        // real event loop to finish, so this waits instead of checking at once.
        ASSERT_TRUE(waitUntil([&] { return probe.isDone(); }));
        ASSERT_TRUE(probe.failedWith<LanguageModelException>());
        try {
            // The probe has confirmed the type, and rethrowing gives access to the code, which
            // must say time-out and not transport.
            std::rethrow_exception(probe.failure());
        } catch (const LanguageModelException& failure) {
            EXPECT_EQ(failure.code(), QStringLiteral("worker_timeout"));
        }
    }
}

TEST_F(WorkerLanguageModelApiTest, BaseUrlMustBeHttpWithAHost)
{
    // In turn: a scheme other than http or https, neither scheme nor host, an empty host, and a
    // host without a scheme, which QUrl reads as a relative path.
    for (const QString& url : {QStringLiteral("ftp://tutoring.example/api"), QStringLiteral("/api"),
                               QStringLiteral("https:///api"), QStringLiteral("tutoring.example/api")}) {
        SCOPED_TRACE(url.toStdString());
        try {
            WorkerLanguageModelApi rejected{QUrl(url), services()};
            ADD_FAILURE() << "accepted";
        } catch (const ArgumentError& error) {
            EXPECT_EQ(error.argumentName(), QStringLiteral("baseUrl"));
            EXPECT_EQ(error.message(), QStringLiteral("Invalid Worker URL"));
            // The error shows the address as QUrl writes it, so the expectation goes through QUrl
            // as well.
            EXPECT_EQ(error.invalidValue(), QUrl(url).toString());
        }
    }
    EXPECT_NO_THROW(WorkerLanguageModelApi(QUrl(QStringLiteral("https://tutoring.example/api")), services()));
}

TEST_F(WorkerLanguageModelApiTest, OverlappingCallsAddToTheirOwnCollectors)
{
    // The first answer is held back for 50 ms of real time so that the second call starts while
    // the first is still open.
    answer({LoopbackResponse{200, {}, chatCompletion(R"("slow")"), std::chrono::milliseconds(50)},
            LoopbackResponse::json(200, chatCompletion(R"("fast")", "stop", R"({"prompt_tokens":1})"))});
    const auto turn = std::make_shared<ModelUsageCollector>();
    const auto detection = std::make_shared<ModelUsageCollector>();
    TaskProbe<RawCompletion> first(complete(call(), LlmCallContext{}.withUsageCollector(turn)));
    // Answers are handed out in the order of the requests, so the first must have arrived before
    // the second is sent; otherwise the two could swap answers.
    ASSERT_TRUE(service.waitForRequests(1));
    TaskProbe<RawCompletion> second(complete(call(), LlmCallContext{}.withUsageCollector(detection)));
    ASSERT_TRUE(waitUntil([&] { return first.isDone() && second.isDone(); }));
    EXPECT_EQ(first.value().text, QStringLiteral("slow"));
    // With one shared collector both calls would add up to 2001 misses; separate ones must hold
    // 2000 and 1.
    EXPECT_EQ(turn->usage().cacheMissTokens, 2000);
    EXPECT_EQ(detection->usage().cacheMissTokens, 1);
}

TEST_F(WorkerLanguageModelApiTest, LearnerLanguageIsTheSourcesOnceSet)
{
    // Reading the language before a source is set is an error with a fixed message, not a silent
    // default.
    try {
        (void)api.learnerLanguage();
        ADD_FAILURE() << "no source yet";
    } catch (const StateError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("learner_language_not_set"));
    }
    LearnerLanguageSource source(LearnerLanguageService(Locale(QStringLiteral("pl"))));
    api.useLearnerLanguageSource(source);
    EXPECT_EQ(api.learnerLanguage(), Locale(QStringLiteral("pl")));
}

TEST(ModelAttribution, NamesTheDefaultModelOnFailuresOfUnattributedWork)
{
    // Builds work that fails with or without a model name. An empty string stands for no name, so
    // the field stays unset in the failure.
    const auto failing = [](QString languageModel) {
        return std::function<QCoro::Task<int>(LlmCallContext)>(
            [languageModel](LlmCallContext context) -> QCoro::Task<int> {
                // Checked inside the work: the context passed in is empty, so the model id seen
                // here must have been filled in by runWithModelAttribution.
                EXPECT_EQ(context.languageModelId, QStringLiteral("deepseek-flash"));
                LanguageModelFailure failure{.code = QStringLiteral("invalid_json")};
                if (!languageModel.isEmpty())
                    failure.languageModel = languageModel;
                // The unreachable co_return below is needed: it makes the lambda a coroutine, so
                // the exception ends up in the task instead of leaving the call directly.
                throw LanguageModelException(failure);
                co_return 0;
            });
    };
    auto unnamed = failureOf<LanguageModelException>(runWithModelAttribution<int>({}, failing(QString())));
    ASSERT_TRUE(unnamed);
    EXPECT_EQ(unnamed->failure().languageModel, QStringLiteral("deepseek-flash"));
    // A model name already in the failure must survive; the default only fills a gap.
    auto named = failureOf<LanguageModelException>(runWithModelAttribution<int>({}, failing(QStringLiteral("other"))));
    ASSERT_TRUE(named);
    EXPECT_EQ(named->failure().languageModel, QStringLiteral("other"));

    // This context already names a model, so the work has to receive that id rather than the
    // default one.
    const std::function<QCoro::Task<int>(LlmCallContext)> attributed = [](LlmCallContext context) -> QCoro::Task<int> {
        EXPECT_EQ(context.languageModelId, QStringLiteral("deepseek-v4-flash"));
        throw LanguageModelException(LanguageModelFailure{.code = QStringLiteral("invalid_json")});
        co_return 0;
    };
    auto passed = failureOf<LanguageModelException>(runWithModelAttribution<int>(
        LlmCallContext{}.withLanguageModel(QStringLiteral("deepseek-v4-flash")), attributed));
    ASSERT_TRUE(passed);
    EXPECT_FALSE(passed->failure().languageModel) << "work under a chain's model passes its errors unchanged";
}

} // namespace
} // namespace kelmora::test
