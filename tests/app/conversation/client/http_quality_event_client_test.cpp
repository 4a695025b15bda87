/*
 * Covers the client that reports quality events to the telemetry endpoint, together with the rules
 * that turn names into short identifiers. A report collects the screen name, the app version and
 * the device hash, the last two through a fake host, and posts one JSON body to a loopback
 * service. Each combination of kind, screen and error type is used up by its first report, whether
 * or not the send succeeds. Failures never reach the caller, so tests show that nothing was sent
 * by reporting a probe event afterwards and looking at what arrived before it.
 */
#include "app/channels/host_app_version_adapter.h"
#include "app/channels/host_device_identifier_adapter.h"
#include "app/conversation/client/http_quality_event_client.h"
#include "engine/messenger.h"
#include "tests/support/fake_host.h"
#include "tests/support/loopback_tutoring_service.h"
#include "tests/support/pending_events.h"
#include "tests/support/qt_printers.h"
#include "tests/support/virtual_clock.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

const QString hash = QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");
const QString telemetry = QStringLiteral("/telemetry/events");
const QString appVersionChannel = QStringLiteral("kelmora/app_version");
const QString deviceChannel = QStringLiteral("kelmora/device_identifier");

class HttpQualityEventClientTest : public ::testing::Test {
protected:
    // Sets up the case where everything works. A test that needs a failure replaces one of these
    // answers before it reports.
    HttpQualityEventClientTest()
    {
        host.answer(appVersionChannel, QStringLiteral("appVersion"), "1.0.0+1");
        host.answer(deviceChannel, QStringLiteral("deviceIdentifierHash"), hash);
        service.route(telemetry, {LoopbackResponse{204, {}, {}}});
    }

    // Reports a probe event of its own kind and waits for it, so that every send reported before
    // it has had its chance to arrive.
    QList<LoopbackRequest> sentAfterAProbe()
    {
        // The count makes the probe's error type differ between calls. A repeated type would be
        // dropped as already reported, and the wait below would run out.
        const qsizetype before = service.requests().size();
        client.report(QualityEvent{QualityEventKind::speechRecognitionFailure,
                                   QStringLiteral("probe") + QString::number(before)});
        EXPECT_TRUE(waitUntil([&] {
            const auto& requests = service.requests();
            return !requests.isEmpty() && requests.back().body.contains("probe" + QByteArray::number(before));
        }));
        // Lets sends that are still queued behind the probe come through before the list is read.
        runPendingEvents();
        QList<LoopbackRequest> sent = service.requests();
        // Works on a copy, so the service's own record keeps the probes, which a later call counts
        // again.
        sent.erase(std::remove_if(sent.begin(), sent.end(),
                                  [](const auto& request) { return request.body.contains("probe"); }),
                   sent.end());
        return sent;
    }

    LoopbackTutoringService service;
    engine::Messenger messenger;
    FakeHost host{messenger};
    HostAppVersionAdapter appVersion{messenger};
    HostDeviceIdentifierAdapter deviceIdentifier{messenger};
    VirtualClock clock;
    // The client asks for this through a callback when it reports, so a test can change screens
    // between two reports.
    QString screen = QStringLiteral("ConversationScreen");
    // Declared last because it uses the members above; it is therefore also destroyed first.
    HttpQualityEventClient client{service.baseUrl(), appVersion, [this] { return screen; }, deviceIdentifier, clock};
};

TEST_F(HttpQualityEventClientTest, PostsOneSmallJsonEventWithTheServiceHeaders)
{
    client.report(QualityEvent{QualityEventKind::dailyLimitReached, QStringLiteral("daily_limit_device")});
    ASSERT_TRUE(service.waitForRequests(1));
    const auto& request = service.requests().front();
    EXPECT_EQ(request.method, QByteArrayLiteral("POST"));
    // The route was registered without the leading /api, which is part of the base URL.
    EXPECT_EQ(request.path, QStringLiteral("/api/telemetry/events"));
    EXPECT_EQ(request.header("Content-Type"), QByteArrayLiteral("application/json; charset=utf-8"));
    EXPECT_EQ(request.header("X-KL-Device"), hash.toLatin1());
    // The date is the local one, not UTC, so it can differ from the UTC date around midnight.
    EXPECT_EQ(request.header("X-KL-Local-Date"), clock.now().toLocalTime().date().toString(Qt::ISODate).toLatin1());
    EXPECT_EQ(request.body,
              QByteArrayLiteral(R"({"kind":"daily_limit_reached","screen":"conversation_screen",)"
                                R"("errorType":"daily_limit_device","appVersion":"1.0.0+1"})"));
}

TEST_F(HttpQualityEventClientTest, SendsEachKindScreenAndErrorTypeOncePerRun)
{
    const QualityEvent limit{QualityEventKind::dailyLimitReached, QStringLiteral("daily_limit_device")};
    client.report(limit);
    client.report(limit);
    // The error type is the same but the kind differs, so this is a new key and is sent.
    client.report(QualityEvent{QualityEventKind::unhandledUiError, QStringLiteral("daily_limit_device")});
    screen = QStringLiteral("WelcomeScreen");
    // A new screen makes the earlier event new again, once. Five reports thus give three sends.
    client.report(limit);
    client.report(limit);
    const auto sent = sentAfterAProbe();
    ASSERT_EQ(sent.size(), 3);
    EXPECT_TRUE(sent[0].body.contains(R"("kind":"daily_limit_reached","screen":"conversation_screen")"));
    EXPECT_TRUE(sent[1].body.contains(R"("kind":"unhandled_ui_error","screen":"conversation_screen")"));
    EXPECT_TRUE(sent[2].body.contains(R"("kind":"daily_limit_reached","screen":"welcome_screen")"));
}

TEST_F(HttpQualityEventClientTest, UnknownVersionStillSends)
{
    // A missing version does not hold the event back; the field is filled with a fixed word
    // instead.
    host.answerError(appVersionChannel, QStringLiteral("appVersion"), QStringLiteral("app_version_unavailable"));
    client.report(QualityEvent{QualityEventKind::tutorReplyFailure, QStringLiteral("invalid_tutor_reply")});
    ASSERT_TRUE(service.waitForRequests(1));
    EXPECT_TRUE(service.requests().front().body.endsWith(R"("appVersion":"unknown"})"));
}

TEST_F(HttpQualityEventClientTest, WithoutADeviceIdentifierNothingIsSentAndTheKeyIsSpent)
{
    host.answerError(deviceChannel, QStringLiteral("deviceIdentifierHash"),
                     QStringLiteral("device_identifier_unavailable"));
    const QualityEvent failure{QualityEventKind::tutorReplyFailure, QStringLiteral("worker_timeout")};
    client.report(failure);
    // Waits until the host has been asked, so that the first report meets the error and not the
    // good answer set below.
    waitUntil([&] { return host.methods(deviceChannel).size() == 1; });
    runPendingEvents();
    host.answer(deviceChannel, QStringLiteral("deviceIdentifierHash"), hash);
    // The identifier is available by now, so only the spent key can stop this report.
    client.report(failure);
    EXPECT_TRUE(sentAfterAProbe().isEmpty());
}

TEST_F(HttpQualityEventClientTest, FailedSendIsNeitherRetriedNorRepeated)
{
    service.route(telemetry, {LoopbackResponse::json(500, "{}")});
    const QualityEvent failure{QualityEventKind::speechRecognitionFailure, QStringLiteral("transient")};
    client.report(failure);
    ASSERT_TRUE(service.waitForRequests(1));
    // Same key as the failed send. The expected count of one rules out both a retry and a second
    // send.
    client.report(failure);
    EXPECT_EQ(sentAfterAProbe().size(), 1);
}

TEST_F(HttpQualityEventClientTest, FailingScreenQueryEndsTheReportSilently)
{
    // The exception is thrown inside the report, while it asks for the screen, and must not
    // escape. The probe then goes through the fixture's working client, to the same service.
    HttpQualityEventClient failing(
        service.baseUrl(), appVersion, []() -> QString { throw StateError(QStringLiteral("no screen")); },
        deviceIdentifier, clock);
    EXPECT_NO_THROW(failing.report(QualityEvent{QualityEventKind::unhandledUiError, QStringLiteral("StateError")}));
    EXPECT_TRUE(sentAfterAProbe().isEmpty());
}

TEST_F(HttpQualityEventClientTest, UnreachableServiceStaysSilent)
{
    HttpQualityEventClient unreachable(
        QUrl(QStringLiteral("http://127.0.0.1:1/api")), appVersion, [] { return QString(); }, deviceIdentifier, clock);
    EXPECT_NO_THROW(unreachable.report(QualityEvent{QualityEventKind::unhandledUiError, QStringLiteral("StateError")}));
    // The condition is never true, so this simply runs the event loop for 100 ms and gives a late
    // connection failure time to surface while the client still exists.
    waitUntil([] { return false; }, std::chrono::milliseconds(100));
}

struct IdentifierCase {
    QString name;
    QString identifier;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type. It makes a failing case print its name as text.
void PrintTo(const IdentifierCase& c, std::ostream* out)
{
    *out << c.name.toStdString();
}

class ScreenIdentifierTest : public ::testing::TestWithParam<IdentifierCase> { };

TEST_P(ScreenIdentifierTest, IsSnakeCaseAscii)
{
    EXPECT_EQ(HttpQualityEventClient::screenIdentifier(GetParam().name), GetParam().identifier);
}

// A capital becomes an underscore and its lower-case letter, except at the start. Hyphens stay; a
// space or a non-ASCII character becomes one underscore. Empty input gives a fixed word. The cut
// to 64 comes after the conversion: 41 letters grow to 1 + 40 * 2 = 81 characters first. Tests are
// named by index because these names contain characters that GoogleTest does not allow.
INSTANTIATE_TEST_SUITE_P(
    Names, ScreenIdentifierTest,
    ::testing::Values(IdentifierCase{QStringLiteral("ConversationScreen"), QStringLiteral("conversation_screen")},
                      IdentifierCase{QStringLiteral("uiLanguage"), QStringLiteral("ui_language")},
                      IdentifierCase{QStringLiteral("application_startup"), QStringLiteral("application_startup")},
                      IdentifierCase{QStringLiteral("dialect-gate 2"), QStringLiteral("dialect-gate_2")},
                      IdentifierCase{QStringLiteral("Écran"), QStringLiteral("_cran")},
                      IdentifierCase{QStringLiteral("voice😀list"),
                                     QStringLiteral("voice_list")}, // one code point, one "_"
                      IdentifierCase{QString(), QStringLiteral("unknown")},
                      IdentifierCase{QString(70, u'a'), QString(64, u'a')},
                      IdentifierCase{QStringLiteral("A") + QString(40, u'B'),
                                     (QStringLiteral("a") + QStringLiteral("_b").repeated(40)).left(64)}),
    [](const auto& info) { return std::to_string(info.index); });

class ErrorTypeIdentifierTest : public ::testing::TestWithParam<IdentifierCase> { };

TEST_P(ErrorTypeIdentifierTest, KeepsAsciiLettersDigitsUnderscoresAndDots)
{
    EXPECT_EQ(HttpQualityEventClient::errorTypeIdentifier(GetParam().name), GetParam().identifier);
}

// Unlike screen names, these keep their capitals and dots, and a hyphen is replaced. Each replaced
// character gives its own underscore, so a colon and a space give two. The limit is again 64, and
// empty input gives a capitalised word.
INSTANTIATE_TEST_SUITE_P(
    Names, ErrorTypeIdentifierTest,
    ::testing::Values(IdentifierCase{QStringLiteral("StateError"), QStringLiteral("StateError")},
                      IdentifierCase{QStringLiteral("daily limit: device"), QStringLiteral("daily_limit__device")},
                      IdentifierCase{QStringLiteral("kelmora.Foo-Bar"), QStringLiteral("kelmora.Foo_Bar")},
                      IdentifierCase{QString(), QStringLiteral("Unknown")},
                      IdentifierCase{QString(100, u'x'), QString(64, u'x')}),
    [](const auto& info) { return std::to_string(info.index); });

} // namespace
} // namespace kelmora::test
