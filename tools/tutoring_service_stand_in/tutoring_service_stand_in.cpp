#include "tools/tutoring_service_stand_in/tutoring_service_stand_in.h"

#include "app/conversation/client/completion_wire_protocol.h"
#include "app/conversation/client/http_post.h"
#include "app/conversation/client/language_model_exception.h"
#include "base/detached_task.h"
#include "base/errors.h"
#include "base/json.h"

#include <QHttpServerRequest>
#include <QNetworkRequest>

namespace kelmora::tools {

namespace {

using Status = QHttpServerResponder::StatusCode;

const QString completionPath = QStringLiteral("/api/language-model/complete");
const QString telemetryPath = QStringLiteral("/api/telemetry/events");
const QByteArray jsonType = QByteArrayLiteral("application/json; charset=utf-8");

// What a failed relay answers.
struct StandInFailure {
    Status status = Status::BadGateway;
    QString code{};
    QString message{};
};

void write(const std::shared_ptr<QHttpServerResponder>& responder, const QPointer<QTcpSocket>& socket,
           const QByteArray& body, Status status)
{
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
    const json::Json request = json::decode(body);
    const json::Json* messages = request.is_object() ? json::findMember(request, "messages") : nullptr;
    if (!messages || !messages->is_array() || messages->empty())
        throw ArgumentError(QStringLiteral("messages"), QStringLiteral("must be a list of chat messages"));
    json::Json upstream = json::Json::object();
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

// The upstream's answer, passed on only when the application can read a completion from it.
StandInFailure checkedAnswer(const HttpAnswer& answer)
{
    if (answer.status < 200 || answer.status > 299) {
        return {.code = QStringLiteral("upstream_http_%1").arg(answer.status),
                .message = QString::fromUtf8(answer.body.left(500))};
    }
    try {
        const CompletionCallIds ids{.operation = QStringLiteral("relay"), .requestId = {}};
        const QString text = answerBodyText(answer.body);
        const ProviderResponse response{.object = decodeSuccessfulBody(text, ids), .body = text, .httpStatus = 200};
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
}

bool TutoringServiceStandIn::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket)
{
    PendingAnswer answer{std::make_shared<QHttpServerResponder>(makeResponder(request, socket)), QPointer(socket)};
    const QString path = request.url().path();
    const bool post = request.method() == QHttpServerRequest::Method::Post;
    if (post && path == telemetryPath) {
        answer.responder->write(Status::NoContent);
    } else if (post && path == completionPath) {
        runDetached(relay(request.body(), std::move(answer)), QStringLiteral("standIn.relay"));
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

QCoro::Task<void> TutoringServiceStandIn::relay(QByteArray body, PendingAnswer answer)
{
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
        upstreamBody = upstreamBodyOf(body, settings_.upstreamModel);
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

    const QString upstreamName = settings_.upstreamName();
    const QPointer alive(this);
    std::optional<HttpAnswer> upstream;
    StandInFailure failure;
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
    if (!alive)
        co_return;
    if (upstream)
        failure = checkedAnswer(*upstream);
    if (failure.status == Status::Ok)
        write(answer.responder, answer.socket, upstream->body, Status::Ok);
    else
        writeFailure(answer.responder, answer.socket, failure);
}

} // namespace kelmora::tools
