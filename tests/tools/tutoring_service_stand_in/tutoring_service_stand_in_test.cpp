#include "app/conversation/client/daily_usage_limit.h"
#include "app/conversation/client/http_post.h"
#include "app/conversation/client/language_model_exception.h"
#include "app/conversation/client/worker_language_model_api.h"
#include "base/errors.h"
#include "base/json.h"
#include "tests/app/conversation/operations/model_operations_fixture.h"
#include "tests/support/loopback_tutoring_service.h"
#include "tests/support/run_coroutine.h"
#include "tests/support/task_probe.h"
#include "tests/support/virtual_clock.h"
#include "tests/support/wait_until.h"
#include "tools/tutoring_service_stand_in/tutoring_service_stand_in.h"

#include <QHostAddress>
#include <QNetworkRequest>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace kelmora::tools {
namespace {

using namespace kelmora::test;
using namespace std::chrono_literals;

const QString chatCompletions = QStringLiteral("/v1/chat/completions");
const QByteArray completionBody = R"({"model":"deepseek-flash","messages":[{"role":"user","content":"Hi"}]})";

// The real client of the application against the stand-in, which relays to a loopback upstream.
class TutoringServiceStandInTest : public ::testing::Test {
protected:
    void start(StandInSettings settings)
    {
        standIn = std::make_unique<TutoringServiceStandIn>(std::move(settings), clock);
        // Port 0 lets the system pick a free one, so test runs side by side do not collide. The
        // return value is the port actually bound, and 0 means that listening failed.
        const quint16 port = standIn->listen(QHostAddress::LocalHost, 0);
        ASSERT_NE(port, 0);
        baseUrl = QUrl(QStringLiteral("http://127.0.0.1:%1/api").arg(port));
        // The client reports into the fixture's own dailyUsage, which is how the tests read what
        // the application would show after an answer.
        client = std::make_unique<WorkerLanguageModelApi>(baseUrl,
                                                          WorkerLanguageModelApiServices{
                                                              .clock = clock,
                                                              .deviceIdentifier = device,
                                                              .qualityEvents = qualityEvents,
                                                              .dailyUsage = dailyUsage,
                                                          });
    }

    // An empty model leaves the application's choice in place; a name replaces it on the way to
    // the upstream. The settings are filled in directly, so the checks of fromArguments do not run
    // on them.
    StandInSettings relayingTo(QString model = {})
    {
        return {.upstreamUrl = QUrl(upstream.baseUrl().toString() + chatCompletions),
                .upstreamModel = std::move(model),
                .upstreamApiKey = "secret-key"};
    }

    // Hands back the client's task without waiting for it; the tests pass it to runCoroutine,
    // which yields its result or throws its failure.
    QCoro::Task<RawCompletion> complete()
    {
        return client->complete({.messages = {{.role = QStringLiteral("system"), .content = QStringLiteral("Be kind.")},
                                              {.role = QStringLiteral("user"), .content = QStringLiteral("Hi")}},
                                 .operation = QStringLiteral("tutor_initial"),
                                 // Long enough for the upstream times the tests give on the virtual clock.
                                 .phaseTimeout = 1h},
                                {});
    }

    // How the completion failed; none when it succeeded.
    std::optional<LanguageModelFailure> failureOfCompletion()
    {
        // Only the client's own exception becomes a value. Anything else that is thrown passes
        // through and fails the test, so a broken setup is not mistaken for a refused completion.
        try {
            runCoroutine(complete());
        } catch (const LanguageModelException& error) {
            return error.failure();
        }
        return std::nullopt;
    }

    // Relaying to an upstream that answers every completion, keeping the daily limit.
    void startWithDailyLimit(std::chrono::minutes limit)
    {
        // The single scripted answer serves all the completions of a test: the daily limit test
        // gets four successes from it, and a fifth on the next day.
        upstream.route(chatCompletions, {LoopbackResponse::completion(QStringLiteral("Hello!"))});
        StandInSettings settings = relayingTo();
        settings.dailyLimit = limit;
        // The upstream's time passes on the virtual clock that also measures this timeout, so it
        // must lie above the longest step, which is 600 seconds.
        settings.upstreamTimeout = 1h;
        start(std::move(settings));
    }

    // One completion that takes the upstream that time, and succeeds.
    void completeTaking(std::chrono::milliseconds upstreamTime)
    {
        upstreamTimes = {upstreamTime};
        const std::optional<LanguageModelFailure> failure = failureOfCompletion();
        // A fatal assertion leaves only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE
        // to stop their own test as well.
        ASSERT_FALSE(failure) << failure->code.toStdString();
    }

    void SetUp() override
    {
        // The upstream takes the time the test gives it for each request, on the virtual clock.
        QObject::connect(&upstream, &LoopbackTutoringService::requestReceived, &upstream, [this] {
            // Tests that set no times leave the list empty, and takeFirst() needs an element.
            // Their requests then take no virtual time at all.
            if (!upstreamTimes.isEmpty())
                clock.advance(upstreamTimes.takeFirst());
        });
    }

    // The stand-in's answer to a POST of the body on the path, with the headers.
    HttpAnswer post(const QString& path, const QByteArray& body, const HttpHeaders& headers = {})
    {
        // Goes round the application's client, so that the status and the error body can be
        // checked as sent. The path is relative to the base URL, which already ends in /api.
        QNetworkRequest request(QUrl(baseUrl.toString() + path));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        for (const auto& [name, value] : headers)
            request.setRawHeader(name, value);
        return runCoroutine(postWithPhaseTimeouts(network, request, body, clock, std::chrono::seconds(10)));
    }

    static QString errorOf(const HttpAnswer& answer)
    {
        // A body that is not JSON or has no error text throws here, which fails the test instead
        // of comparing an empty string.
        return json::toQString(json::decode(answer.body).at("error").get<std::string>());
    }

    VirtualClock clock;
    FixedDeviceIdentifier device;
    IgnoredQualityEvents qualityEvents;
    DailyUsageLimit dailyUsage{clock};
    LoopbackTutoringService upstream;
    // One entry is used up per request to the fixture's upstream, first in, first out.
    QList<std::chrono::milliseconds> upstreamTimes;
    QNetworkAccessManager network;
    std::unique_ptr<TutoringServiceStandIn> standIn;
    std::unique_ptr<WorkerLanguageModelApi> client;
    QUrl baseUrl;
};

// Follows one completion both ways: the answer's text must come back to the client, and the
// request that the upstream recorded must have the chat-completions shape.
TEST_F(TutoringServiceStandInTest, RelaysACompletionToTheUpstreamAndItsAnswerToTheApplication)
{
    upstream.route(QStringLiteral("/v1/chat/completions"), {LoopbackResponse::completion(QStringLiteral("Hello!"))});
    start(relayingTo(QStringLiteral("llama-3")));

    const RawCompletion completion = runCoroutine(complete());
    EXPECT_EQ(completion.text, QStringLiteral("Hello!"));

    // Fatal, because at(0) on an empty list would abort the whole test program.
    ASSERT_EQ(upstream.requests().size(), 1);
    const LoopbackRequest& relayed = upstream.requests().at(0);
    // The configured key goes out as a bearer token on the relayed request; the client is never
    // given it.
    EXPECT_EQ(relayed.header("Authorization"), QByteArray("Bearer secret-key"));
    const json::Json body = json::decode(relayed.body);
    EXPECT_EQ(body.at("model"), "llama-3");
    EXPECT_EQ(body.at("messages"),
              json::Json::parse(R"([{"role":"system","content":"Be kind."},)"
                                R"({"role":"user","content":"Hi"}])"));
    // The upstream is asked for one whole JSON answer with temperature 0. A request_id must not
    // appear among the fields it gets.
    EXPECT_EQ(body.at("temperature"), 0);
    EXPECT_EQ(body.at("response_format"), json::Json::parse(R"({"type":"json_object"})"));
    EXPECT_EQ(body.at("stream"), false);
    EXPECT_FALSE(body.contains("request_id"));
}

// The counterpart of the test above: with upstreamModel empty, the name the client put in its
// request arrives unchanged.
TEST_F(TutoringServiceStandInTest, WithoutAModelOfItsOwnTheApplicationsModelIsAsked)
{
    upstream.route(chatCompletions, {LoopbackResponse::completion(QStringLiteral("Hello!"))});
    start(relayingTo());
    runCoroutine(complete());
    ASSERT_EQ(upstream.requests().size(), 1);
    EXPECT_EQ(json::decode(upstream.requests().at(0).body).at("model"), "deepseek-flash");
}

// Folds an upstream's faults into 502 and tells them apart by the error code. A status of 500
// becomes upstream_http_500, while a 200 without choices and a 200 that is not JSON both become
// upstream_invalid_answer.
TEST_F(TutoringServiceStandInTest, UpstreamTroubleReachesTheApplicationAsAFailedCall)
{
    struct Case {
        const char* name;
        LoopbackResponse upstreamAnswer;
        int status;
        const char* error;
    };
    const QList<Case> cases{
        {"an error status", LoopbackResponse::json(500, R"({"error":"overloaded"})"), 502, "upstream_http_500"},
        {"no choices", LoopbackResponse::json(200, R"({"usage":{}})"), 502, "upstream_invalid_answer"},
        {"no JSON", LoopbackResponse::json(200, "<html>"), 502, "upstream_invalid_answer"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        LoopbackTutoringService failing;
        failing.route(chatCompletions, {test.upstreamAnswer});
        start({.upstreamUrl = QUrl(failing.baseUrl().toString() + chatCompletions)});
        const HttpAnswer answer = post(QStringLiteral("/language-model/complete"), completionBody);
        EXPECT_EQ(answer.status, test.status);
        EXPECT_EQ(errorOf(answer), QString::fromLatin1(test.error));
    }
}

TEST_F(TutoringServiceStandInTest, AnUnreachableUpstreamIsABadGateway)
{
    quint16 closedPort = 0;
    {
        // This server exists only to obtain a port number. Leaving the block closes it, so nothing
        // listens there and the connection is refused at once, without any timeout being involved.
        LoopbackTutoringService gone;
        closedPort = quint16(gone.baseUrl().port());
    }
    start({.upstreamUrl = QUrl(QStringLiteral("http://127.0.0.1:%1/v1/chat/completions").arg(closedPort))});
    const HttpAnswer answer = post(QStringLiteral("/language-model/complete"), completionBody);
    EXPECT_EQ(answer.status, 502);
    EXPECT_EQ(errorOf(answer), QStringLiteral("upstream_unreachable"));
}

// Two secrets are planted in the upstream URL, one as password and one in the query. Both contain
// the word "secret", so a single search of the answer covers them, while the path must still be
// there to say which endpoint stalled.
TEST_F(TutoringServiceStandInTest, ATimedOutUpstreamIsNamedWithoutTheCredentialsItsUrlCarries)
{
    LoopbackTutoringService stalled;
    LoopbackResponse never;
    never.neverAnswer = true;
    stalled.route(chatCompletions, {never});
    QUrl upstreamUrl(stalled.baseUrl().toString() + chatCompletions + QStringLiteral("?key=query-secret"));
    upstreamUrl.setUserInfo(QStringLiteral("relay:password-secret"));
    start({.upstreamUrl = upstreamUrl, .upstreamTimeout = std::chrono::seconds(1)});

    QNetworkRequest request(QUrl(baseUrl.toString() + QStringLiteral("/language-model/complete")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    // The probe holds the request while it is still pending. runCoroutine would wait for its end,
    // and the clock could then not be advanced in between.
    TaskProbe<HttpAnswer> answer(
        postWithPhaseTimeouts(network, request, completionBody, clock, std::chrono::seconds(10)));
    ASSERT_TRUE(waitUntil([&] { return !stalled.requests().isEmpty(); }));
    clock.advance(std::chrono::seconds(1));
    // The answer still has to cross a real socket, which needs the event loop and not virtual
    // time.
    ASSERT_TRUE(waitUntil([&] { return answer.isDone(); }));

    ASSERT_TRUE(answer.succeeded()) << answer.failureText().toStdString();
    EXPECT_EQ(answer.value().status, 504);
    const QString body = QString::fromUtf8(answer.value().body);
    EXPECT_EQ(errorOf(answer.value()), QStringLiteral("upstream_timeout"));
    EXPECT_TRUE(body.contains(chatCompletions)) << body.toStdString();
    EXPECT_FALSE(body.contains(u"secret")) << body.toStdString();
}

// Looks at the same refusal from both sides: the raw answer is 503 with its own error code, and
// the client turns that status into the failure code http_503.
TEST_F(TutoringServiceStandInTest, WithoutAnUpstreamEveryCompletionSaysSo)
{
    start({});
    const HttpAnswer answer = post(QStringLiteral("/language-model/complete"), completionBody);
    EXPECT_EQ(answer.status, 503);
    EXPECT_EQ(errorOf(answer), QStringLiteral("upstream_not_configured"));
    try {
        runCoroutine(complete());
        ADD_FAILURE() << "the completion succeeded";
    } catch (const LanguageModelException& error) {
        EXPECT_EQ(error.failure().code, QStringLiteral("http_503"));
    }
}

// A telemetry event is taken with 204 and no content, an unknown path gives 404, and a completion
// without messages gives 400. The last line makes sure that none of the three was relayed.
TEST_F(TutoringServiceStandInTest, AcceptsTelemetryAndRefusesWhatItDoesNotServe)
{
    start(relayingTo());
    EXPECT_EQ(post(QStringLiteral("/telemetry/events"), R"({"kind":"unhandled_ui_error"})").status, 204);
    const HttpAnswer unknown = post(QStringLiteral("/other"), "{}");
    EXPECT_EQ(unknown.status, 404);
    EXPECT_EQ(errorOf(unknown), QStringLiteral("not_found"));
    const HttpAnswer noMessages = post(QStringLiteral("/language-model/complete"), R"({"model":"m"})");
    EXPECT_EQ(noMessages.status, 400);
    EXPECT_EQ(errorOf(noMessages), QStringLiteral("invalid_request"));
    EXPECT_TRUE(upstream.requests().isEmpty());
}

// With a daily limit the application's own daily usage limit sees what the service would make
// it see: the time-left indicator, the low-time notice, then the limit and its refusal.
TEST_F(TutoringServiceStandInTest, ADailyLimitIsSaidAndKeptAsTheServiceDoes)
{
    startWithDailyLimit(12min);
    int lowTimeNotices = 0;
    // Counts how often the signal comes, since the notice must appear once on entering the low
    // range and not again with each further completion.
    QObject::connect(&dailyUsage, &DailyUsageLimit::lowTimeNotice, [&] { ++lowTimeNotices; });

    struct Step {
        std::chrono::milliseconds upstreamTime;
        DailyIndicator indicator;
        qint64 remainingSeconds;
        int lowTimeNotices;
    };
    // The limit is 720 seconds. After 30 s, 690 are left; after 89.5 s in all, 630.5, which is cut
    // to 630; after 209.5 s, 510.5, cut to 510. The last step brings the total to 809.5 s, and the
    // remainder stops at 0 instead of going negative. That completion still succeeds, because the
    // limit was not yet reached when it began.
    const Step steps[] = {
        {30s, DailyIndicator::normal, 690, 0},
        {59'500ms, DailyIndicator::low, 630, 1},
        {120s, DailyIndicator::low, 510, 1},
        {600s, DailyIndicator::exhausted, 0, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.remainingSeconds);
        ASSERT_NO_FATAL_FAILURE(completeTaking(step.upstreamTime));
        EXPECT_EQ(dailyUsage.view().indicator(), step.indicator);
        EXPECT_EQ(dailyUsage.view().remainingSeconds(), step.remainingSeconds);
        EXPECT_EQ(lowTimeNotices, step.lowTimeNotices);
    }
    EXPECT_TRUE(dailyUsage.view().blocks());

    // Used up: the service's limit answer, and the upstream is not asked.
    const std::optional<LanguageModelFailure> refused = failureOfCompletion();
    ASSERT_TRUE(refused);
    // The refusal names the device as its scope, which tells it apart from other answers with
    // status 429.
    EXPECT_EQ(refused->code, QStringLiteral("http_429"));
    EXPECT_EQ(refused->dailyLimitScope, DailyLimitScope::device);
    // Still the four requests of the steps: the refusal is made before anything is relayed.
    EXPECT_EQ(upstream.requests().size(), 4);

    // The device's next local day starts afresh.
    clock.advance(24h);
    // The new date makes a new key in the allowance, which starts from zero. With no upstream time
    // booked, the full 12 minutes or 720 seconds remain.
    ASSERT_NO_FATAL_FAILURE(completeTaking(0ms));
    EXPECT_EQ(dailyUsage.view().remainingSeconds(), 720);
    EXPECT_FALSE(dailyUsage.view().blocks());
}

// Time is kept by device and date together, so one device running out must leave another
// untouched, and a completion that lacks either part cannot be counted.
TEST_F(TutoringServiceStandInTest, ADailyLimitCountsEachDeviceApartAndNeedsToKnowWhoseDayItIs)
{
    startWithDailyLimit(1min);
    // Exactly the limit: 60 s used of 60 s already counts as used up.
    ASSERT_NO_FATAL_FAILURE(completeTaking(60s));
    ASSERT_TRUE(dailyUsage.view().blocks());

    // The date has to be in ISO form. It is taken from the virtual clock, so the test does not
    // depend on the real day.
    const QByteArray today = clock.now().date().toString(Qt::ISODate).toLatin1();
    // No upstream time is set for this request, so nothing is booked and the second device still
    // has its whole minute, reported as 60.
    const HttpAnswer otherDevice = post(QStringLiteral("/language-model/complete"), completionBody,
                                        {{"X-KL-Device", QByteArray(64, 'b')}, {"X-KL-Local-Date", today}});
    EXPECT_EQ(otherDevice.status, 200);
    EXPECT_EQ(otherDevice.header("X-KL-Remaining-Seconds"), QByteArray("60"));
    EXPECT_EQ(otherDevice.header("X-KL-Day"), today);

    // In turn: neither header, a device without a date, and a date that is present but not in ISO
    // form. All are refused as invalid requests.
    for (const HttpHeaders& headers :
         QList<HttpHeaders>{{},
                            {{"X-KL-Device", QByteArray(64, 'b')}},
                            {{"X-KL-Device", QByteArray(64, 'b')}, {"X-KL-Local-Date", "27.12.2026"}}}) {
        const HttpAnswer unknownDay = post(QStringLiteral("/language-model/complete"), completionBody, headers);
        EXPECT_EQ(unknownDay.status, 400);
        EXPECT_EQ(errorOf(unknownDay), QStringLiteral("invalid_request"));
    }
}

TEST_F(TutoringServiceStandInTest, ALimitOfNoMinutesShowsTheLimitEvenWithoutAnUpstream)
{
    // Zero used is already at a limit of zero, so the very first completion is refused. The limit
    // is checked ahead of the upstream; otherwise the missing upstream would give 503 here.
    start({.dailyLimit = 0min});
    const std::optional<LanguageModelFailure> refused = failureOfCompletion();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->dailyLimitScope, DailyLimitScope::device);
    EXPECT_EQ(dailyUsage.view().indicator(), DailyIndicator::exhausted);
}

TEST(StandInSettings, ReadsItsOptionsAndTheKeyFromTheEnvironmentOnly)
{
    QProcessEnvironment environment;
    environment.insert(StandInSettings::apiKeyVariable, QStringLiteral("k"));
    // The first entry stands for the program's name and is skipped.
    const StandInSettings settings = StandInSettings::fromArguments(
        {"stand-in", "--port=9001", "--upstream=http://127.0.0.1:8080/v1/chat/completions", "--model=qwen",
         "--timeout-seconds=30", "--limit-minutes=0"},
        environment);
    EXPECT_EQ(settings.port, 9001);
    EXPECT_EQ(settings.upstreamUrl, QUrl(QStringLiteral("http://127.0.0.1:8080/v1/chat/completions")));
    EXPECT_EQ(settings.upstreamModel, QStringLiteral("qwen"));
    EXPECT_EQ(settings.upstreamTimeout, std::chrono::seconds(30));
    EXPECT_EQ(settings.upstreamApiKey, QByteArray("k"));
    // Zero is a limit in its own right and differs from no limit, which the defaults below show as
    // an unset value.
    EXPECT_EQ(settings.dailyLimit, std::chrono::minutes(0));

    const StandInSettings defaults = StandInSettings::fromArguments({"stand-in"}, {});
    EXPECT_EQ(defaults.port, StandInSettings::defaultPort);
    EXPECT_FALSE(defaults.upstreamUrl);
    EXPECT_FALSE(defaults.dailyLimit);

    // Mostly values just outside a range or of the wrong kind: 1441 is one minute more than a day,
    // and 70000 does not fit a port. A key on the command line is refused like any unknown option,
    // and an empty value is an error, not a request for the default.
    for (const char* bad : {"--port=0", "--port=70000", "--upstream=ftp://host/x", "--upstream=", "--api-key=k",
                            "--timeout-seconds=x", "--limit-minutes=-1", "--limit-minutes=1441", "--limit-minutes="}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(StandInSettings::fromArguments({"stand-in", bad}, {}), ArgumentError);
    }
}

// With a key set, https may lead anywhere, but plain http only to this machine, named by IPv4,
// IPv6 or localhost. An address in a private network is still another machine and is refused.
TEST(StandInSettings, SendsTheApiKeyOnlyWhereNobodyOnTheWayCanReadIt)
{
    QProcessEnvironment withKey;
    withKey.insert(StandInSettings::apiKeyVariable, QStringLiteral("k"));
    struct Case {
        const char* upstream;
        bool accepted;
    };
    const QList<Case> cases{
        {"https://models.example.com/v1/chat/completions", true},
        {"http://127.0.0.1:8080/v1/chat/completions", true},
        {"http://[::1]:8080/v1/chat/completions", true},
        {"http://localhost:8080/v1/chat/completions", true},
        {"http://models.example.com/v1/chat/completions", false},
        {"http://192.168.1.20:8080/v1/chat/completions", false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.upstream);
        const QStringList arguments{"stand-in", QStringLiteral("--upstream=") + QString::fromLatin1(test.upstream)};
        if (test.accepted)
            EXPECT_NO_THROW(StandInSettings::fromArguments(arguments, withKey));
        else
            EXPECT_THROW(StandInSettings::fromArguments(arguments, withKey), ArgumentError);
        // The same URLs all pass once the environment holds no key, so the rule hangs on the key
        // and not on the URL alone.
        EXPECT_NO_THROW(StandInSettings::fromArguments(arguments, {})) << "without a key any upstream will do";
    }
}

} // namespace
} // namespace kelmora::tools
