#pragma once

#include "base/errors.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QNetworkReply>
#include <QPair>

#include <chrono>
#include <optional>

class QNetworkAccessManager;
class QNetworkRequest;

namespace kelmora {

class Clock;

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// The value of the first header of that name (case-insensitive), if any.
std::optional<QByteArray> findHeader(const HttpHeaders& headers, const QByteArray& name);

// An HTTP answer of any status (a 3xx is an answer too: redirects are never followed).
struct HttpAnswer {
    int status = 0;
    HttpHeaders headers;
    QByteArray body;

    std::optional<QByteArray> header(const QByteArray& name) const { return findHeader(headers, name); }
};

// A phase of the exchange (connecting and sending the request, waiting for the response head,
// reading the body) took longer than its time-out; the request was aborted.
class HttpPhaseTimeout : public Error {
public:
    enum class Phase { request, responseHead, responseBody };

    explicit HttpPhaseTimeout(Phase phase);
    Phase phase() const noexcept { return phase_; }

private:
    Phase phase_;
};

// No HTTP answer arrived: the connection was refused or reset, the name did not resolve, TLS
// or the HTTP protocol failed.
class HttpTransportFailure : public Error {
public:
    HttpTransportFailure(QNetworkReply::NetworkError error, const QString& message);
    QNetworkReply::NetworkError error() const noexcept { return error_; }

private:
    QNetworkReply::NetworkError error_;
};

// An answer body beyond this is refused while it arrives: nothing the service sends is that large.
inline constexpr qint64 maximumAnswerBodyBytes = 4 * 1024 * 1024;

// POSTs the body and reads the whole answer. Each of the three phases has the full time-out,
// measured on the clock; the redirect policy is set to manual. Fails with HttpPhaseTimeout or
// HttpTransportFailure (also for a body beyond maximumAnswerBodyBytes). The manager and the clock must outlive the
// exchange.
QCoro::Task<HttpAnswer> postWithPhaseTimeouts(QNetworkAccessManager& network, QNetworkRequest request, QByteArray body,
                                              Clock& clock, std::chrono::milliseconds phaseTimeout);

} // namespace kelmora
