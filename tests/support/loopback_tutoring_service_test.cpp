/*
 * Exercises the loopback service over real HTTP with a QNetworkAccessManager in the same thread.
 * Each test scripts routes first, then posts through the fixture, which blocks on a coroutine
 * while the event loop serves both ends. The returned status, body and header are compared with
 * the script, and some tests also read the service's log.
 */
#include "tests/support/loopback_tutoring_service.h"

#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

struct Answer {
    int status = 0;
    QByteArray body;
    // Holds only X-KL-Remaining-Seconds, and is empty when the response doesn't carry it.
    QByteArray header;
};

class LoopbackTutoringServiceTest : public ::testing::Test {
protected:
    Answer post(const QString& path, const QByteArray& body)
    {
        QNetworkRequest request(QUrl(service.baseUrl().toString() + path));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json; charset=utf-8"));
        request.setRawHeader("X-KL-Device", "abc");
        // Keeps the client from following redirects, so a scripted 3xx would come back as its own
        // status.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        // waitFor runs an event loop until the task is done, which is what lets the service in
        // this thread answer. It also keeps the lambda and the locals it refers to alive for the
        // whole coroutine.
        return QCoro::waitFor([&]() -> QCoro::Task<Answer> {
            std::unique_ptr<QNetworkReply> reply(co_await network.post(request, body));
            co_return Answer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll(),
                             reply->rawHeader("X-KL-Remaining-Seconds")};
        }());
    }

    // Puts a user message ahead of the system one, so the lookup has to go by role and not by
    // position. The content is inserted unescaped, so it must not contain quotes or backslashes.
    static QByteArray completionWithSystemMessage(const char* content)
    {
        return QByteArrayLiteral("{\"model\":\"m\",\"messages\":[{\"role\":\"user\",\"content\":\"hi\"},"
                                 "{\"role\":\"system\",\"content\":\"")
            + content + "\"}]}";
    }

    LoopbackTutoringService service;
    // Declared after the service and therefore destroyed before it, so the client side goes first.
    QNetworkAccessManager network;
};

TEST_F(LoopbackTutoringServiceTest, LogsTheRawRequestAndAnswersItsScript)
{
    service.route(
        QStringLiteral("/telemetry/events"),
        {LoopbackResponse::json(429, "{\"error\":\"daily_limit_reached\"}", {{"X-KL-Remaining-Seconds", "0"}})});
    const Answer answer = post(QStringLiteral("/telemetry/events"), "{\"kind\":\"x\"}");

    EXPECT_EQ(answer.status, 429);
    EXPECT_EQ(answer.body, QByteArrayLiteral("{\"error\":\"daily_limit_reached\"}"));
    EXPECT_EQ(answer.header, QByteArrayLiteral("0"));
    ASSERT_EQ(service.requests().size(), 1);
    const auto& request = service.requests().front();
    EXPECT_EQ(request.method, QByteArrayLiteral("POST"));
    EXPECT_EQ(request.path, QStringLiteral("/api/telemetry/events"));
    EXPECT_EQ(request.body, QByteArrayLiteral("{\"kind\":\"x\"}"));
    // Asked for in lower case although it was sent as X-KL-Device: the lookup must ignore case.
    EXPECT_EQ(request.header("x-kl-device"), QByteArrayLiteral("abc"));
}

TEST_F(LoopbackTutoringServiceTest, RoutesCompletionsByTheFirstSystemMessageAndRepeatsTheLastAnswer)
{
    // Added before the marker route and matching the same path, yet it must only get the requests
    // that carry no marker.
    service.route(QStringLiteral("/language-model/complete"), {LoopbackResponse::json(500, "{}")});
    service.routeCompletion(QStringLiteral("repair the transcript"),
                            {LoopbackResponse::json(200, "first"), LoopbackResponse::json(200, "second")});

    EXPECT_EQ(
        post(QStringLiteral("/language-model/complete"), completionWithSystemMessage("Please repair the transcript."))
            .body,
        QByteArrayLiteral("first"));
    EXPECT_EQ(
        post(QStringLiteral("/language-model/complete"), completionWithSystemMessage("Please repair the transcript."))
            .body,
        QByteArrayLiteral("second"));
    // The third request is one more than the script holds, so the last answer comes again.
    EXPECT_EQ(
        post(QStringLiteral("/language-model/complete"), completionWithSystemMessage("Please repair the transcript."))
            .body,
        QByteArrayLiteral("second"));
    // No marker in this message, so the path route gives its 500.
    EXPECT_EQ(
        post(QStringLiteral("/language-model/complete"), completionWithSystemMessage("Detect the dialect.")).status,
        500);
    EXPECT_EQ(service.requests().at(0).firstSystemMessage(), QStringLiteral("Please repair the transcript."));
}

TEST_F(LoopbackTutoringServiceTest, UnroutedRequestsAreNotScripted)
{
    // No route was added at all, so this is the service's own fallback answer.
    const Answer answer = post(QStringLiteral("/elsewhere"), "{}");
    EXPECT_EQ(answer.status, 404);
    EXPECT_EQ(answer.body, QByteArrayLiteral("{\"error\":\"not_scripted\"}"));
}

TEST_F(LoopbackTutoringServiceTest, DelaysItsAnswerAsScripted)
{
    LoopbackResponse delayed = LoopbackResponse::json(200, "{}");
    delayed.delay = std::chrono::milliseconds(150);
    service.route(QStringLiteral("/telemetry/events"), {delayed});
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(post(QStringLiteral("/telemetry/events"), "{}").status, 200);
    // Only a lower bound is checked, since a busy machine may take longer but the answer must not
    // come early.
    EXPECT_GE(timer.elapsed(), 150);
}

TEST_F(LoopbackTutoringServiceTest, ADrippedBodyArrivesWholeInPieces)
{
    const QByteArray body = QByteArray(100, 'x');
    // 100 is not a multiple of 7, so the last piece is a short one of 2 bytes. A lost or repeated
    // piece would change the body.
    service.route(QStringLiteral("/telemetry/events"), {LoopbackResponse::drip(200, body, 7)});
    const Answer answer = post(QStringLiteral("/telemetry/events"), "{}");
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, body);
}

TEST_F(LoopbackTutoringServiceTest, ARouteWithAFunctionAnswersEachRequestByIt)
{
    int calls = 0;
    // The counter is raised before the status is built, so the two requests get 201 and 202, which
    // shows that the function runs once for each. The second body shows that it sees the current
    // request.
    service.routeWith(QStringLiteral("/telemetry/events"), [&calls](const LoopbackRequest& request) {
        ++calls;
        return LoopbackResponse::json(200 + calls, request.body);
    });
    EXPECT_EQ(post(QStringLiteral("/telemetry/events"), "{\"n\":1}").status, 201);
    const Answer second = post(QStringLiteral("/telemetry/events"), "{\"n\":2}");
    EXPECT_EQ(second.status, 202);
    EXPECT_EQ(second.body, QByteArrayLiteral("{\"n\":2}"));
}

} // namespace
} // namespace kelmora::test
