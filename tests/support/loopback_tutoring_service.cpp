/*
 * Answers HTTP requests on the loopback address from scripted routes and writes the responses to
 * the socket by hand, which lets a test cut, stall or drip a body. A request is copied into a log
 * entry, matched against the system message routes and then the path routes, logged and announced,
 * and its answer is written later from a timer. Everything runs on the event loop of the service's
 * thread, so a test must keep that loop turning, for instance through waitForRequests.
 */
#include "tests/support/loopback_tutoring_service.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QMetaEnum>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <nlohmann/json.hpp>

namespace kelmora::test {

namespace {

// Must stay in step with the prefix in baseUrl(), since routes are compared with the whole request
// path.
QString apiPath(const QString& path)
{
    return QStringLiteral("/api") + path;
}

// Takes the name of the enum value and puts it in capitals: Post becomes "POST".
QByteArray methodName(QHttpServerRequest::Method method)
{
    return QByteArray(QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(int(method))).toUpper();
}

} // namespace

std::optional<QString> LoopbackRequest::firstSystemMessage() const
{
    // The last argument turns exceptions off: a body that is not JSON gives a discarded value,
    // which is not an object and so ends in nullopt below.
    const auto parsed = nlohmann::json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
    if (!parsed.is_object() || !parsed.contains("messages") || !parsed["messages"].is_array())
        return std::nullopt;
    for (const auto& message : parsed["messages"]) {
        // The null default keeps a message without a role from matching.
        if (message.is_object() && message.value("role", nlohmann::json()) == "system") {
            const auto& content = message.value("content", nlohmann::json());
            // The first system message decides: if its content is not a string, later ones are not
            // tried.
            if (!content.is_string())
                return std::nullopt;
            return QString::fromStdString(content.get<std::string>());
        }
    }
    return std::nullopt;
}

LoopbackResponse LoopbackResponse::json(int status, QByteArray body, HttpHeaders headers)
{
    // Goes in front of the caller's headers, which are kept as given, so a caller passing its own
    // Content-Type sends two.
    headers.prepend({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json; charset=utf-8")});
    return LoopbackResponse{status, std::move(headers), std::move(body)};
}

LoopbackResponse LoopbackResponse::completion(const QString& content)
{
    const nlohmann::json message = {{"role", "assistant"}, {"content", content.toStdString()}};
    const nlohmann::json body
        = {{"choices", nlohmann::json::array({{{"message", message}, {"finish_reason", "stop"}}})},
           {"usage", {{"prompt_tokens", 12}, {"completion_tokens", 3}}}};
    return json(200, QByteArray::fromStdString(body.dump()));
}

LoopbackResponse LoopbackResponse::silence()
{
    LoopbackResponse response;
    response.neverAnswer = true;
    return response;
}

LoopbackResponse LoopbackResponse::resetAfter(int status, QByteArray body, qsizetype sentBytes)
{
    LoopbackResponse response = json(status, std::move(body));
    response.partialBodyBytes = sentBytes;
    response.resetAfterPart = true;
    return response;
}

LoopbackResponse LoopbackResponse::stallAfter(int status, QByteArray body, qsizetype sentBytes)
{
    LoopbackResponse response = json(status, std::move(body));
    response.partialBodyBytes = sentBytes;
    return response;
}

LoopbackResponse LoopbackResponse::drip(int status, QByteArray body, qsizetype bytesPerPiece)
{
    LoopbackResponse response = json(status, std::move(body));
    response.dripBytes = bytesPerPiece;
    return response;
}

LoopbackTutoringService::LoopbackTutoringService(QObject* parent)
    : QAbstractHttpServer(parent)
{
    // Port 0 lets the system choose a free port, so several services can run side by side. The
    // chosen one is kept for baseUrl().
    port_ = listen(QHostAddress::LocalHost, 0);
    if (port_ == 0)
        qFatal("The loopback tutoring service could not listen on 127.0.0.1");
}

LoopbackTutoringService::~LoopbackTutoringService() = default;

QUrl LoopbackTutoringService::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/api").arg(port_));
}

void LoopbackTutoringService::route(const QString& path, QList<LoopbackResponse> responses)
{
    const QString wholePath = apiPath(path);
    // Routes are tried in the order they were added, so a second route for the same path is not
    // reached while the first has responses.
    pathRoutes_.append(
        Route{[wholePath](const LoopbackRequest& request) { return request.path == wholePath; }, std::move(responses)});
}

void LoopbackTutoringService::routeWith(const QString& path,
                                        std::function<LoopbackResponse(const LoopbackRequest&)> answer)
{
    const QString wholePath = apiPath(path);
    pathRoutes_.append(
        Route{.matches = [wholePath](const LoopbackRequest& request) { return request.path == wholePath; },
              .answer = std::move(answer)});
}

void LoopbackTutoringService::routeCompletion(const QString& systemMessageMarker, QList<LoopbackResponse> responses)
{
    const QString wholePath = apiPath(QString::fromLatin1(completionPath));
    systemMessageRoutes_.append(Route{[wholePath, systemMessageMarker](const LoopbackRequest& request) {
                                          if (request.path != wholePath)
                                              return false;
                                          // A body without a readable system message doesn't
                                          // match, and the request goes on to the path routes.
                                          const auto systemMessage = request.firstSystemMessage();
                                          return systemMessage && systemMessage->contains(systemMessageMarker);
                                      },
                                      std::move(responses)});
}

QList<LoopbackRequest> LoopbackTutoringService::requestsTo(const QString& path) const
{
    QList<LoopbackRequest> matching;
    for (const auto& request : requests_) {
        if (request.path == apiPath(path))
            matching.append(request);
    }
    return matching;
}

bool LoopbackTutoringService::waitForRequests(qsizetype count, std::chrono::milliseconds timeout)
{
    // Counts what is already in the log, since those signals have been emitted and would not come
    // again. The count is a total, not a number of new requests, and forgetRequests() sets it back
    // to zero.
    if (requests_.size() >= count)
        return true;
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    // With the local loop as context, the connection ends with this call, and the references the
    // lambda captures are not used after it.
    connect(this, &LoopbackTutoringService::requestReceived, &loop, [&] {
        if (requests_.size() >= count)
            loop.quit();
    });
    deadline.start(timeout);
    loop.exec();
    return requests_.size() >= count;
}

bool LoopbackTutoringService::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket)
{
    // Copies what is needed out of the request. path() leaves out the query, so routes match
    // whatever query is sent.
    LoopbackRequest logged{methodName(request.method()), request.url().path(), request.headers(), request.body()};
    // The answer is picked on arrival, before any delay, so responses are handed out in the order
    // requests arrive. A routeWith function runs before its request is in the log.
    const LoopbackResponse response = answerFor(logged);
    requests_.append(std::move(logged));
    Q_EMIT requestReceived();

    // Returning true marks the request as handled, so the socket is left waiting without a 404.
    if (response.neverAnswer)
        return true;
    // The client may close the connection during the delay, and the guarded pointer then turns
    // null. Even a delay of zero goes through the event loop, so the answer is written after this
    // method has returned.
    QPointer<QTcpSocket> target(socket);
    QTimer::singleShot(response.delay, this, [this, target, response] {
        if (target && target->isOpen())
            write(target, response);
    });
    return true;
}

void LoopbackTutoringService::missingHandler(const QHttpServerRequest&, QTcpSocket*)
{
    // Every request is handled: unrouted ones get their 404 in handleRequest.
}

LoopbackResponse LoopbackTutoringService::answerFor(const LoopbackRequest& request)
{
    if (auto answer = takeFrom(systemMessageRoutes_, request))
        return *answer;
    if (auto answer = takeFrom(pathRoutes_, request))
        return *answer;
    return LoopbackResponse::json(404, QByteArrayLiteral("{\"error\":\"not_scripted\"}"));
}

std::optional<LoopbackResponse> LoopbackTutoringService::takeFrom(QList<Route>& routes, const LoopbackRequest& request)
{
    for (Route& route : routes) {
        // A route with a function answers every match and never runs out, so routes after it for
        // the same request are not reached.
        if (route.answer && route.matches(request))
            return route.answer(request);
        if (route.responses.isEmpty() || !route.matches(request))
            continue;
        // Stays on the last response once the list is used up: with two responses, three requests
        // get indexes 0, 1 and 1.
        const qsizetype index = std::min(route.answered, route.responses.size() - 1);
        ++route.answered;
        return route.responses.at(index);
    }
    return std::nullopt;
}

void LoopbackTutoringService::write(QTcpSocket* socket, const LoopbackResponse& response)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + " Scripted\r\n";
    for (const auto& [name, value] : response.headers)
        head += name + ": " + value + "\r\n";
    // Announces the whole body even if only part of it follows, so a client of a cut or stalled
    // response knows that bytes are outstanding.
    head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n\r\n";
    // Dripping is looked at first, so partialBodyBytes has no effect on a response that sets both.
    if (response.dripBytes) {
        socket->write(head);
        drip(socket, response.body, response);
        return;
    }
    if (!response.partialBodyBytes) {
        socket->write(head + response.body);
        return;
    }
    socket->write(head + response.body.left(*response.partialBodyBytes));
    if (response.resetAfterPart) {
        // abort() throws away whatever is still buffered, so the part has to be pushed out first.
        socket->flush();
        socket->abort();
    }
}

// Sends one piece and schedules itself with the remainder until nothing is left: 100 bytes by 7
// make 14 full pieces and one of 2. Socket, remainder and response are passed by value because
// each step outlives the call that scheduled it. The piece size must be positive, as the remainder
// shrinks only by it.
void LoopbackTutoringService::drip(QPointer<QTcpSocket> socket, QByteArray rest, LoopbackResponse response)
{
    if (!socket || !socket->isOpen() || rest.isEmpty())
        return;
    socket->write(rest.left(*response.dripBytes));
    QTimer::singleShot(response.dripInterval, this, [this, socket, rest = rest.mid(*response.dripBytes), response] {
        drip(socket, rest, response);
    });
}

} // namespace kelmora::test
