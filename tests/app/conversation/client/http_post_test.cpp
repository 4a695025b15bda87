/*
 * Runs real HTTP posts against a loopback service and checks what comes back as an answer and what
 * as a failure. Network traffic is real, but the timeout runs on a virtual clock, so a test
 * decides when it expires. Any received status is an answer; a refused connection or silence ends
 * the task with its own exception type.
 */
#include "app/conversation/client/http_post.h"
#include "tests/support/failure_of.h"
#include "tests/support/loopback_tutoring_service.h"
#include "tests/support/pending_events.h"
#include "tests/support/qt_printers.h"
#include "tests/support/task_probe.h"
#include "tests/support/virtual_clock.h"
#include "tests/support/wait_until.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QTcpServer>

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

using namespace std::chrono_literals;

class HttpPostTest : public ::testing::Test {
protected:
    QCoro::Task<HttpAnswer> post(const QString& path)
    {
        QNetworkRequest request(QUrl(service.baseUrl().toString() + path));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        return postWithPhaseTimeouts(network, request, QByteArrayLiteral("{}"), clock, 20s);
    }

    LoopbackTutoringService service;
    QNetworkAccessManager network;
    VirtualClock clock;
};

TEST_F(HttpPostTest, AnyStatusIsAnAnswerWithItsHeadersAndBody)
{
    service.route(
        QStringLiteral("/x"),
        {LoopbackResponse::json(429, R"({"error":"daily_limit_reached"})", {{"X-KL-Remaining-Seconds", "0"}})});
    const HttpAnswer answer = runCoroutine(post(QStringLiteral("/x")));
    EXPECT_EQ(answer.status, 429);
    EXPECT_EQ(answer.body, QByteArrayLiteral(R"({"error":"daily_limit_reached"})"));
    // The header was sent in mixed case and is looked up in lower case, so the lookup must ignore
    // case.
    EXPECT_EQ(answer.header("x-kl-remaining-seconds"), QByteArrayLiteral("0"));
}

TEST_F(HttpPostTest, RedirectIsAnAnswerNotAHop)
{
    service.route(QStringLiteral("/x"), {LoopbackResponse{302, {{"Location", "/api/elsewhere"}}, {}}});
    EXPECT_EQ(runCoroutine(post(QStringLiteral("/x"))).status, 302);
    // A single request shows that the redirect target was not fetched.
    EXPECT_EQ(service.requests().size(), 1);
}

TEST_F(HttpPostTest, RefusedConnectionIsATransportFailure)
{
    // Listening briefly obtains a free port; once closed, a connection to it is refused at once.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QUrl url(QStringLiteral("http://127.0.0.1:%1/api").arg(closed.serverPort()));
    closed.close();
    const auto failure = failureOf<HttpTransportFailure>(
        postWithPhaseTimeouts(network, QNetworkRequest(url), QByteArrayLiteral("{}"), clock, 20s));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->error(), QNetworkReply::ConnectionRefusedError);
}

TEST_F(HttpPostTest, SilentServiceTimesOutOnTheClock)
{
    service.route(QStringLiteral("/x"), {LoopbackResponse::silence()});
    TaskProbe<HttpAnswer> probe(post(QStringLiteral("/x")));
    // The request must have arrived before time moves, so that the timeout under test is the one
    // for the awaited answer.
    ASSERT_TRUE(service.waitForRequests(1));
    runPendingEvents();
    // 19 of the 20 seconds must leave the task pending; one more ends it.
    clock.advance(19s);
    runPendingEvents();
    EXPECT_FALSE(probe.isDone());
    clock.advance(1s);
    // The failure may reach the task through the event loop, so it is awaited in real time.
    ASSERT_TRUE(waitUntil([&] { return probe.isDone(); }));
    EXPECT_TRUE(probe.failedWith<HttpPhaseTimeout>());
}

} // namespace
} // namespace kelmora::test
