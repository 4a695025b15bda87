#pragma once

#include "app/conversation/client/http_post.h"

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

class QTcpSocket;

namespace kelmora::test {

// One request as it reached the stand-in.
struct LoopbackRequest {
    QByteArray method; // "POST", "GET", ...
    QString path; // the whole path, "/api/telemetry/events"
    HttpHeaders headers; // in the order they were sent
    QByteArray body;

    std::optional<QByteArray> header(const QByteArray& name) const { return findHeader(headers, name); }
    // The "content" of the first "system" message of a completion request body, if any.
    std::optional<QString> firstSystemMessage() const;
};

// One scripted answer.
struct LoopbackResponse {
    int status = 200;
    HttpHeaders headers;
    QByteArray body;
    std::chrono::milliseconds delay{0};
    bool neverAnswer = false; // the request stays open until the service is destroyed
    // Only this many bytes of the body follow the head (which announces the whole body); then
    // the connection is reset, or left open when stalling.
    std::optional<qsizetype> partialBodyBytes{};
    bool resetAfterPart = false;
    // The body is sent in pieces of this many bytes, one every `dripInterval` (real time).
    std::optional<qsizetype> dripBytes{};
    std::chrono::milliseconds dripInterval{5};

    static LoopbackResponse json(int status, QByteArray body, HttpHeaders headers = {});
    // A 200 chat completion whose first choice's message is the content, finished with "stop".
    static LoopbackResponse completion(const QString& content);
    static LoopbackResponse silence();
    // The head and the first bytes of the body, then a reset connection.
    static LoopbackResponse resetAfter(int status, QByteArray body, qsizetype sentBytes);
    // The head and the first bytes of the body, then nothing more.
    static LoopbackResponse stallAfter(int status, QByteArray body, qsizetype sentBytes);
    // The head, then the body a few bytes at a time.
    static LoopbackResponse drip(int status, QByteArray body, qsizetype bytesPerPiece);
};

// A local stand-in of the tutoring service on 127.0.0.1 and a free port. Requests are
// answered from routes: each route answers its responses in turn and repeats its last one.
// Routes by the first system message of a completion request come before routes by path;
// an unrouted request gets 404 {"error":"not_scripted"}. Every request is logged.
class LoopbackTutoringService : public QAbstractHttpServer {
    Q_OBJECT
public:
    static constexpr const char* completionPath = "/language-model/complete";
    static constexpr const char* telemetryPath = "/telemetry/events";

    explicit LoopbackTutoringService(QObject* parent = nullptr);
    ~LoopbackTutoringService() override;

    // "http://127.0.0.1:<port>/api".
    QUrl baseUrl() const;

    // Answers requests to baseUrl() + path.
    void route(const QString& path, QList<LoopbackResponse> responses);
    // Answers every request to baseUrl() + path with what `answer` makes of it.
    void routeWith(const QString& path, std::function<LoopbackResponse(const LoopbackRequest&)> answer);
    // Answers completion requests whose first system message contains the marker.
    void routeCompletion(const QString& systemMessageMarker, QList<LoopbackResponse> responses);

    const QList<LoopbackRequest>& requests() const noexcept { return requests_; }
    QList<LoopbackRequest> requestsTo(const QString& path) const;
    // Empties the log, for a long run that would otherwise keep every request.
    void forgetRequests() { requests_.clear(); }

    // Runs the event loop until that many requests arrived in all; false on time-out.
    bool waitForRequests(qsizetype count, std::chrono::milliseconds timeout = std::chrono::seconds(10));

Q_SIGNALS:
    void requestReceived();

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    struct Route {
        std::function<bool(const LoopbackRequest&)> matches{};
        QList<LoopbackResponse> responses{};
        qsizetype answered = 0;
        std::function<LoopbackResponse(const LoopbackRequest&)> answer{};
    };

    LoopbackResponse answerFor(const LoopbackRequest& request);
    static std::optional<LoopbackResponse> takeFrom(QList<Route>& routes, const LoopbackRequest& request);
    void write(QTcpSocket* socket, const LoopbackResponse& response);
    void drip(QPointer<QTcpSocket> socket, QByteArray rest, LoopbackResponse response);

    quint16 port_ = 0;
    QList<Route> systemMessageRoutes_;
    QList<Route> pathRoutes_;
    QList<LoopbackRequest> requests_;
};

} // namespace kelmora::test
