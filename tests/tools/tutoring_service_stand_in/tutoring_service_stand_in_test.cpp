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

const QString chatCompletions = QStringLiteral("/v1/chat/completions");

// The real client of the application against the stand-in, which relays to a loopback upstream.
class TutoringServiceStandInTest : public ::testing::Test {
protected:
    void start(StandInSettings settings)
    {
        standIn = std::make_unique<TutoringServiceStandIn>(std::move(settings), clock);
        const quint16 port = standIn->listen(QHostAddress::LocalHost, 0);
        ASSERT_NE(port, 0);
        baseUrl = QUrl(QStringLiteral("http://127.0.0.1:%1/api").arg(port));
        client = std::make_unique<WorkerLanguageModelApi>(baseUrl,
                                                          WorkerLanguageModelApiServices{
                                                              .clock = clock,
                                                              .deviceIdentifier = device,
                                                              .qualityEvents = qualityEvents,
                                                              .dailyUsage = dailyUsage,
                                                          });
    }

    StandInSettings relayingTo(QString model = {})
    {
        return {.upstreamUrl = QUrl(upstream.baseUrl().toString() + chatCompletions),
                .upstreamModel = std::move(model),
                .upstreamApiKey = "secret-key"};
    }

    QCoro::Task<RawCompletion> complete()
    {
        return client->complete({.messages = {{.role = QStringLiteral("system"), .content = QStringLiteral("Be kind.")},
                                              {.role = QStringLiteral("user"), .content = QStringLiteral("Hi")}},
                                 .operation = QStringLiteral("tutor_initial"),
                                 .phaseTimeout = std::chrono::seconds(10)},
                                {});
    }

    // The stand-in's answer to a POST of the body on the path.
    HttpAnswer post(const QString& path, const QByteArray& body)
    {
        QNetworkRequest request(QUrl(baseUrl.toString() + path));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        return runCoroutine(postWithPhaseTimeouts(network, request, body, clock, std::chrono::seconds(10)));
    }

    static QString errorOf(const HttpAnswer& answer)
    {
        return json::toQString(json::decode(answer.body).at("error").get<std::string>());
    }

    VirtualClock clock;
    FixedDeviceIdentifier device;
    IgnoredQualityEvents qualityEvents;
    IgnoredDailyUsage dailyUsage;
    LoopbackTutoringService upstream;
    QNetworkAccessManager network;
    std::unique_ptr<TutoringServiceStandIn> standIn;
    std::unique_ptr<WorkerLanguageModelApi> client;
    QUrl baseUrl;
};

TEST_F(TutoringServiceStandInTest, RelaysACompletionToTheUpstreamAndItsAnswerToTheApplication)
{
    upstream.route(QStringLiteral("/v1/chat/completions"), {LoopbackResponse::completion(QStringLiteral("Hello!"))});
    start(relayingTo(QStringLiteral("llama-3")));

    const RawCompletion completion = runCoroutine(complete());
    EXPECT_EQ(completion.text, QStringLiteral("Hello!"));

    ASSERT_EQ(upstream.requests().size(), 1);
    const LoopbackRequest& relayed = upstream.requests().at(0);
    EXPECT_EQ(relayed.header("Authorization"), QByteArray("Bearer secret-key"));
    const json::Json body = json::decode(relayed.body);
    EXPECT_EQ(body.at("model"), "llama-3");
    EXPECT_EQ(body.at("messages"),
              json::Json::parse(R"([{"role":"system","content":"Be kind."},)"
                                R"({"role":"user","content":"Hi"}])"));
    EXPECT_EQ(body.at("temperature"), 0);
    EXPECT_EQ(body.at("response_format"), json::Json::parse(R"({"type":"json_object"})"));
    EXPECT_EQ(body.at("stream"), false);
    EXPECT_FALSE(body.contains("request_id"));
}

TEST_F(TutoringServiceStandInTest, WithoutAModelOfItsOwnTheApplicationsModelIsAsked)
{
    upstream.route(chatCompletions, {LoopbackResponse::completion(QStringLiteral("Hello!"))});
    start(relayingTo());
    runCoroutine(complete());
    ASSERT_EQ(upstream.requests().size(), 1);
    EXPECT_EQ(json::decode(upstream.requests().at(0).body).at("model"), "deepseek-flash");
}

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
        const HttpAnswer answer = post(QStringLiteral("/language-model/complete"),
                                       R"({"model":"deepseek-flash","messages":[{"role":"user","content":"Hi"}]})");
        EXPECT_EQ(answer.status, test.status);
        EXPECT_EQ(errorOf(answer), QString::fromLatin1(test.error));
    }
}

TEST_F(TutoringServiceStandInTest, AnUnreachableUpstreamIsABadGateway)
{
    quint16 closedPort = 0;
    {
        LoopbackTutoringService gone;
        closedPort = quint16(gone.baseUrl().port());
    }
    start({.upstreamUrl = QUrl(QStringLiteral("http://127.0.0.1:%1/v1/chat/completions").arg(closedPort))});
    const HttpAnswer answer = post(QStringLiteral("/language-model/complete"),
                                   R"({"model":"deepseek-flash","messages":[{"role":"user","content":"Hi"}]})");
    EXPECT_EQ(answer.status, 502);
    EXPECT_EQ(errorOf(answer), QStringLiteral("upstream_unreachable"));
}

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
    TaskProbe<HttpAnswer> answer(postWithPhaseTimeouts(
        network, request, R"({"model":"deepseek-flash","messages":[{"role":"user","content":"Hi"}]})", clock,
        std::chrono::seconds(10)));
    ASSERT_TRUE(waitUntil([&] { return !stalled.requests().isEmpty(); }));
    clock.advance(std::chrono::seconds(1));
    ASSERT_TRUE(waitUntil([&] { return answer.isDone(); }));

    ASSERT_TRUE(answer.succeeded()) << answer.failureText().toStdString();
    EXPECT_EQ(answer.value().status, 504);
    const QString body = QString::fromUtf8(answer.value().body);
    EXPECT_EQ(errorOf(answer.value()), QStringLiteral("upstream_timeout"));
    EXPECT_TRUE(body.contains(chatCompletions)) << body.toStdString();
    EXPECT_FALSE(body.contains(u"secret")) << body.toStdString();
}

TEST_F(TutoringServiceStandInTest, WithoutAnUpstreamEveryCompletionSaysSo)
{
    start({});
    const HttpAnswer answer = post(QStringLiteral("/language-model/complete"),
                                   R"({"model":"deepseek-flash","messages":[{"role":"user","content":"Hi"}]})");
    EXPECT_EQ(answer.status, 503);
    EXPECT_EQ(errorOf(answer), QStringLiteral("upstream_not_configured"));
    try {
        runCoroutine(complete());
        ADD_FAILURE() << "the completion succeeded";
    } catch (const LanguageModelException& error) {
        EXPECT_EQ(error.failure().code, QStringLiteral("http_503"));
    }
}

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

TEST(StandInSettings, ReadsItsOptionsAndTheKeyFromTheEnvironmentOnly)
{
    QProcessEnvironment environment;
    environment.insert(StandInSettings::apiKeyVariable, QStringLiteral("k"));
    const StandInSettings settings = StandInSettings::fromArguments(
        {"stand-in", "--port=9001", "--upstream=http://127.0.0.1:8080/v1/chat/completions", "--model=qwen",
         "--timeout-seconds=30"},
        environment);
    EXPECT_EQ(settings.port, 9001);
    EXPECT_EQ(settings.upstreamUrl, QUrl(QStringLiteral("http://127.0.0.1:8080/v1/chat/completions")));
    EXPECT_EQ(settings.upstreamModel, QStringLiteral("qwen"));
    EXPECT_EQ(settings.upstreamTimeout, std::chrono::seconds(30));
    EXPECT_EQ(settings.upstreamApiKey, QByteArray("k"));

    const StandInSettings defaults = StandInSettings::fromArguments({"stand-in"}, {});
    EXPECT_EQ(defaults.port, StandInSettings::defaultPort);
    EXPECT_FALSE(defaults.upstreamUrl);

    for (const char* bad :
         {"--port=0", "--port=70000", "--upstream=ftp://host/x", "--upstream=", "--api-key=k", "--timeout-seconds=x"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(StandInSettings::fromArguments({"stand-in", bad}, {}), ArgumentError);
    }
}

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
        EXPECT_NO_THROW(StandInSettings::fromArguments(arguments, {})) << "without a key any upstream will do";
    }
}

} // namespace
} // namespace kelmora::tools
