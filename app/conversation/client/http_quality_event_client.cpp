/*
 * Reports quality events to the service, at most once per run for each combination of kind, screen
 * and error type. report() reduces the names to short ASCII identifiers, remembers the combination
 * and starts send() detached, so the caller neither waits nor sees a failure. send() collects the
 * app version and device identifier, then posts the JSON. The client may be destroyed while a send
 * is waiting, so send() watches itself through a guarded pointer.
 */
#include "app/conversation/client/http_quality_event_client.h"

#include "app/channels/contracts/device_identifier_source.h"
#include "app/channels/host_app_version_adapter.h"
#include "app/conversation/client/http_post.h"
#include "app/conversation/client/tutoring_service_request.h"
#include "base/clock.h"
#include "base/detached_task.h"
#include "base/json.h"

#include <QPointer>

namespace kelmora {

namespace {

constexpr qsizetype identifierLimit = 64;

bool isAsciiLetterOrDigit(char32_t character)
{
    return (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z')
        || (character >= '0' && character <= '9');
}

QString limited(QString identifier, const QString& whenEmpty)
{
    if (identifier.isEmpty())
        return whenEmpty;
    // Both callers pass plain ASCII by now, so the cut cannot split a surrogate pair.
    identifier.truncate(identifierLimit);
    return identifier;
}

} // namespace

// The adapter, the identifier source and the clock are kept as plain pointers, so they must
// outlive the client.
HttpQualityEventClient::HttpQualityEventClient(QUrl baseUrl, HostAppVersionAdapter& appVersion,
                                               ScreenNameQuery screenName, DeviceIdentifierSource& deviceIdentifier,
                                               Clock& clock, QObject* parent)
    : QObject(parent)
    , baseUrl_(std::move(baseUrl))
    , appVersion_(&appVersion)
    , screenName_(std::move(screenName))
    , deviceIdentifier_(&deviceIdentifier)
    , clock_(&clock)
{
}

std::unique_ptr<HttpQualityEventClient>
HttpQualityEventClient::fromEnvironment(Clock& clock, HostAppVersionAdapter& appVersion, ScreenNameQuery screenName,
                                        DeviceIdentifierSource& deviceIdentifier)
{
    return std::make_unique<HttpQualityEventClient>(tutoringServiceBaseUrl(), appVersion, std::move(screenName),
                                                    deviceIdentifier, clock);
}

void HttpQualityEventClient::report(const QualityEvent& event)
{
    try {
        Report sent{
            .kind = toWire(event.kind),
            .screen = screenIdentifier(screenName_ ? screenName_() : QString()),
            .errorType = errorTypeIdentifier(event.name),
        };
        // Neither the screen nor the error type can contain '|', as both conversions replace it.
        // Names that differ only after the 64th character give the same key.
        const QString key = sent.kind + u'|' + sent.screen + u'|' + sent.errorType;
        if (sentKeys_.contains(key))
            return;
        // Kept before sending: a failed send is not repeated in this run.
        sentKeys_.insert(key);
        runDetached(send(std::move(sent)), QStringLiteral("quality_event_client.send"));
    } catch (...) {
        // Reporting trouble must never become trouble of its own.
    }
}

// Takes the report by value, because the coroutine goes on after report() has returned.
QCoro::Task<void> HttpQualityEventClient::send(Report report)
{
    const QPointer<HttpQualityEventClient> self(this);
    try {
        QString appVersion = QStringLiteral("unknown");
        try {
            appVersion = co_await appVersion_->appVersion();
        } catch (...) {
            // Sent without a version rather than not at all.
        }
        // Checked after each wait for a value and before the next use of a member, since the
        // client may be gone by then.
        if (!self)
            co_return;
        // Unlike the version, the identifier has no substitute: if this fails, the event is not
        // sent.
        const QString deviceIdentifier = co_await deviceIdentifier_->deviceIdentifierHash();
        if (!self)
            co_return;

        json::Json body = json::Json::object();
        body["kind"] = json::toUtf8(report.kind);
        body["screen"] = json::toUtf8(report.screen);
        body["errorType"] = json::toUtf8(report.errorType);
        body["appVersion"] = json::toUtf8(appVersion);
        QUrl url = baseUrl_;
        // Appended to the base path, not put in its place: "/api" becomes "/api/telemetry/events".
        url.setPath(url.path() + QStringLiteral("/telemetry/events"));
        const QNetworkRequest request
            = tutoringServiceRequest(url, deviceIdentifier, clock_->now().toLocalTime().date());
        // The answer is read to its end and ignored.
        co_await postWithPhaseTimeouts(network_, request, json::encode(body), *clock_, phaseTimeout);
    } catch (...) {
        // A lost event stays lost: no queue, no retry.
    }
}

// Turns a screen name into lower case with underscores: "HomeScreen" gives "home_screen". Each
// capital after the start gets its own underscore, so "PDFView" gives "p_d_f_view", and "My
// Screen" gives "my__screen" because the space adds one too.
QString HttpQualityEventClient::screenIdentifier(const QString& name)
{
    QString identifier;
    // Goes by code points, so a character outside the 16-bit range becomes one underscore, not
    // two.
    for (const char32_t character : name.toUcs4()) {
        if (character >= 'A' && character <= 'Z') {
            if (!identifier.isEmpty())
                identifier += u'_';
            identifier += QChar(char16_t(character - 'A' + 'a'));
        } else if (isAsciiLetterOrDigit(character) || character == '_' || character == '-') {
            identifier += QChar(char16_t(character));
        } else {
            identifier += u'_';
        }
    }
    return limited(std::move(identifier), QStringLiteral("unknown"));
}

// Keeps case and dots, so a qualified type name stays readable, and replaces the rest unit by
// unit: "net::Error" gives "net__Error". A hyphen is replaced here, though screenIdentifier keeps
// it.
QString HttpQualityEventClient::errorTypeIdentifier(const QString& name)
{
    QString identifier = name;
    for (QChar& unit : identifier) {
        const char16_t code = unit.unicode();
        if (!(isAsciiLetterOrDigit(code) || code == '_' || code == '.'))
            unit = u'_';
    }
    return limited(std::move(identifier), QStringLiteral("Unknown"));
}

} // namespace kelmora
