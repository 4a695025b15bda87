/*
 * Sorts incoming requests by method and path: telemetry and unmatched requests are answered at
 * once, while a completion goes to a detached coroutine that answers later. That coroutine checks
 * the day headers, the allowance, the configured upstream and the body in this order, so a request
 * refused there costs no upstream call. It then posts the rebuilt body, tries to read a completion
 * from the answer and books the elapsed time only if that succeeds. Because the client or the
 * server itself may be gone after the wait, both are watched through QPointer and tested before
 * use.
 */
#include "tools/tutoring_service_stand_in/tutoring_service_stand_in.h"

#include "app/conversation/client/completion_wire_protocol.h"
#include "app/conversation/client/http_post.h"
#include "app/conversation/client/language_model_exception.h"
#include "base/clock.h"
#include "base/detached_task.h"
#include "base/errors.h"
#include "base/json.h"

#include <QDate>
#include <QHttpServerRequest>
#include <QNetworkRequest>

namespace kelmora::tools {

namespace {

using Status = QHttpServerResponder::StatusCode;

// Compared with the whole path, so a trailing slash makes a request "not_found".
const QString completionPath = QStringLiteral("/api/language-model/complete");
const QString telemetryPath = QStringLiteral("/api/telemetry/events");
// Labels both the answers to the client and the body posted upstream.
const QByteArray jsonType = QByteArrayLiteral("application/json; charset=utf-8");

// What a failed relay answers.
struct StandInFailure {
    // Failures that set no status go out as 502; Ok is the one value that means nothing failed.
    Status status = Status::BadGateway;
    QString code{};
    QString message{};
};

void write(const std::shared_ptr<QHttpServerResponder>& responder, const QPointer<QTcpSocket>& socket,
           const QByteArray& body, Status status)
{
    // The pointer turns null when the socket is destroyed, and a closed socket may still exist, so
    // both are tested. An answer nobody can receive is dropped silently.
    if (socket && socket->isOpen())
        responder->write(body, jsonType, status);
}

void writeFailure(const std::shared_ptr<QHttpServerResponder>& responder, const QPointer<QTcpSocket>& socket,
                  const StandInFailure& failure)
{
    const json::Json body = {{"error", json::toUtf8(failure.code)}, {"message", json::toUtf8(failure.message)}};
    write(responder, socket, json::encode(body), failure.status);
}

// The application's request as the upstream is asked it: its messages and answer settings, the
// model of the settings (else the application's), never streamed; the request id stays here.
QByteArray upstreamBodyOf(const QByteArray& body, const QString& model)
{
    // The pointers found below point into this document, so it must stay alive until their values
    // are copied.
    const json::Json request = json::decode(body);
    const json::Json* messages = request.is_object() ? json::findMember(request, "messages") : nullptr;
    if (!messages || !messages->is_array() || messages->empty())
        throw ArgumentError(QStringLiteral("messages"), QStringLiteral("must be a list of chat messages"));
    // Built from an empty object, so a field of the application reaches the upstream only if it is
    // copied here by name.
    json::Json upstream = json::Json::object();
    // If neither side names a model, the field is left out altogether.
    if (!model.isEmpty())
        upstream["model"] = json::toUtf8(model);
    else if (const json::Json* named = json::findMember(request, "model"))
        upstream["model"] = *named;
    upstream["messages"] = *messages;
    for (const char* setting : {"temperature", "response_format"}) {
        if (const json::Json* value = json::findMember(request, setting))
            upstream[setting] = *value;
    }
    upstream["stream"] = false;
    return json::encode(upstream);
}

// Whose day a request counts on, when it says so as the application does.
std::optional<DeviceDay> deviceDayOf(const QHttpServerRequest& request)
{
    const QByteArray device = request.value(QByteArrayLiteral("X-KL-Device"));
    const QString day = QString::fromLatin1(request.value(QByteArrayLiteral("X-KL-Local-Date")));
    // The length test is needed besides the parse, since Qt's ISO parsing also takes a date
    // followed by a time. "2025-02-30" has ten characters but is no date, so it gives no day
    // either.
    if (device.isEmpty() || day.size() != 10 || !QDate::fromString(day, Qt::ISODate).isValid())
        return std::nullopt;
    return DeviceDay{.device = device, .day = day};
}

// The upstream's answer, passed on only when the application can read a completion from it.
StandInFailure checkedAnswer(const HttpAnswer& answer)
{
    // An upstream 404 becomes the code "upstream_http_404" under the default 502, so it can't be
    // mistaken for an unknown path here. The message holds at most the first 500 bytes of the
    // body.
    if (answer.status < 200 || answer.status > 299) {
        return {.code = QStringLiteral("upstream_http_%1").arg(answer.status),
                .message = QString::fromUtf8(answer.body.left(500))};
    }
    try {
        const CompletionCallIds ids{.operation = QStringLiteral("relay"), .requestId = {}};
        const QString text = answerBodyText(answer.body);
        const ProviderResponse response{.object = decodeSuccessfulBody(text, ids), .body = text, .httpStatus = 200};
        // Called only for what it throws; the completion itself is discarded, as the client gets
        // the upstream's original bytes.
        completionOf(response, ids);
    } catch (const LanguageModelException& error) {
        return {.code = QStringLiteral("upstream_invalid_answer"), .message = error.failure().code};
    } catch (const FormatError& error) {
        return {.code = QStringLiteral("upstream_invalid_answer"), .message = error.message()};
    }
    return {.status = Status::Ok};
}

} // namespace

TutoringServiceStandIn::TutoringServiceStandIn(StandInSettings settings, Clock& clock, QObject* parent)
    : QAbstractHttpServer(parent)
    , settings_(std::move(settings))
    , clock_(&clock)
{
    // The allowance exists exactly when a limit is set, which lets relay() read the limit after
    // testing only the allowance. A limit of 0 minutes is still a limit.
    if (settings_.dailyLimit)
        allowance_.emplace(*settings_.dailyLimit);
}

bool TutoringServiceStandIn::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket)
{
    // The responder can be moved but not copied; sharing it lets the answer outlive this call
    // inside the coroutine.
    PendingAnswer answer{std::make_shared<QHttpServerResponder>(makeResponder(request, socket)), QPointer(socket)};
    // The path excludes the query, so "?x=1" doesn't change the route.
    const QString path = request.url().path();
    const bool post = request.method() == QHttpServerRequest::Method::Post;
    if (post && path == telemetryPath) {
        answer.responder->write(Status::NoContent);
    } else if (post && path == completionPath) {
        // Body and headers are taken out now because the request is valid only during this call,
        // while the relay goes on after it.
        Completion completion{.body = request.body(), .deviceDay = deviceDayOf(request)};
        runDetached(relay(std::move(completion), std::move(answer)), QStringLiteral("standIn.relay"));
    } else {
        writeFailure(answer.responder, answer.socket,
                     {.status = Status::NotFound, .code = QStringLiteral("not_found"), .message = path});
    }
    return true;
}

void TutoringServiceStandIn::missingHandler(const QHttpServerRequest&, QTcpSocket*)
{
    // handleRequest answers every request.
}

QCoro::Task<void> TutoringServiceStandIn::relay(Completion completion, PendingAnswer answer)
{
    // Past this check, a kept allowance guarantees a device day, which the later dereferences rely
    // on.
    if (allowance_ && !completion.deviceDay) {
        writeFailure(answer.responder, answer.socket,
                     {.status = Status::BadRequest,
                      .code = QStringLiteral("invalid_request"),
                      .message = QStringLiteral("A daily limit counts by the headers X-KL-Device and "
                                                "X-KL-Local-Date (YYYY-MM-DD).")});
        co_return;
    }
    if (allowance_ && allowance_->isUsedUp(*completion.deviceDay)) {
        // Built by hand because writeFailure() has no place for "scope".
        const json::Json body = {{"error", "daily_limit_reached"},
                                 {"scope", "device"},
                                 {"message",
                                  json::toUtf8(QStringLiteral("This device has used its %1 minutes of "
                                                              "model use for %2.")
                                                   .arg(settings_.dailyLimit->count())
                                                   .arg(completion.deviceDay->day))}};
        write(answer.responder, answer.socket, json::encode(body), Status::TooManyRequests);
        co_return;
    }
    if (!settings_.upstreamUrl) {
        writeFailure(answer.responder, answer.socket,
                     {.status = Status::ServiceUnavailable,
                      .code = QStringLiteral("upstream_not_configured"),
                      .message = QStringLiteral("The stand-in has no upstream: start it with "
                                                "--upstream=<chat-completions URL>.")});
        co_return;
    }
    QByteArray upstreamBody;
    try {
        upstreamBody = upstreamBodyOf(completion.body, settings_.upstreamModel);
    } catch (const Error& error) {
        writeFailure(
            answer.responder, answer.socket,
            {.status = Status::BadRequest, .code = QStringLiteral("invalid_request"), .message = error.text()});
        co_return;
    }
    QNetworkRequest request(*settings_.upstreamUrl);
    request.setHeader(QNetworkRequest::ContentTypeHeader, jsonType);
    if (!settings_.upstreamApiKey.isEmpty())
        request.setRawHeader(QByteArrayLiteral("Authorization"), "Bearer " + settings_.upstreamApiKey);

    // Copied before the wait: the timeout handler uses it before it is known whether this object
    // still exists.
    const QString upstreamName = settings_.upstreamName();
    const QPointer alive(this);
    std::optional<HttpAnswer> upstream;
    StandInFailure failure;
    // Monotonic, so a change of the wall clock during the call can't distort the time booked.
    const std::chrono::milliseconds started = clock_->monotonicNow();
    try {
        auto exchange = postWithPhaseTimeouts(network_, std::move(request), std::move(upstreamBody), *clock_,
                                              settings_.upstreamTimeout);
        upstream = co_await std::move(exchange);
    } catch (const HttpPhaseTimeout&) {
        failure
            = {.status = Status::GatewayTimeout, .code = QStringLiteral("upstream_timeout"), .message = upstreamName};
    } catch (const HttpTransportFailure& error) {
        failure = {.code = QStringLiteral("upstream_unreachable"), .message = error.text()};
    }
    // From here on members are used again, so a destroyed server ends the relay without an answer.
    if (!alive)
        co_return;
    // After an exception there is no answer to check, and the failure set by its handler stands.
    if (upstream)
        failure = checkedAnswer(*upstream);
    if (failure.status != Status::Ok) {
        writeFailure(answer.responder, answer.socket, failure);
    } else if (allowance_) {
        // Booked before the socket is tested, so a client that hung up still pays for its
        // completion; failed relays cost nothing. The time includes checking the answer.
        const qint64 remaining = allowance_->book(*completion.deviceDay, clock_->monotonicNow() - started);
        if (answer.socket && answer.socket->isOpen()) {
            // Written directly because write() can't add headers, hence the repeated socket test.
            answer.responder->write(upstream->body,
                                    {{QByteArrayLiteral("Content-Type"), jsonType},
                                     {QByteArrayLiteral("X-KL-Remaining-Seconds"), QByteArray::number(remaining)},
                                     {QByteArrayLiteral("X-KL-Day"), completion.deviceDay->day.toLatin1()}},
                                    Status::Ok);
        }
    } else {
        write(answer.responder, answer.socket, upstream->body, Status::Ok);
    }
}

} // namespace kelmora::tools
