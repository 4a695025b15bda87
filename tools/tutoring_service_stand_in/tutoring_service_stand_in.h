#pragma once

#include "tools/tutoring_service_stand_in/daily_allowance.h"
#include "tools/tutoring_service_stand_in/stand_in_settings.h"

#include <QAbstractHttpServer>
#include <QCoro/QCoroTask>
#include <QHttpServerResponder>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QTcpSocket>

#include <memory>

namespace kelmora {
class Clock;
}

namespace kelmora::tools {

// The tutoring service's two endpoints for running the application locally: completions
// (<base>/language-model/complete) are relayed to the upstream chat-completions endpoint and its
// answer is checked as the application reads it before it is passed on; telemetry events
// (<base>/telemetry/events) are accepted and dropped. Its own failures are JSON answers
// {"error": code, "message": text}: 400 "invalid_request", 503 "upstream_not_configured",
// 502 "upstream_unreachable", "upstream_http_<status>" or "upstream_invalid_answer", 504
// "upstream_timeout", 404 "not_found". With a daily limit in its settings it counts each relayed
// completion's time against its device's local day, says what is left as the service does
// (X-KL-Remaining-Seconds, X-KL-Day) and refuses a device whose allowance is used up with the
// service's daily-limit answer, 429 "daily_limit_reached". The clock must outlive it.
class TutoringServiceStandIn : public QAbstractHttpServer {
    Q_OBJECT
public:
    TutoringServiceStandIn(StandInSettings settings, Clock& clock, QObject* parent = nullptr);

    const StandInSettings& settings() const noexcept { return settings_; }

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    // An answer on a connection the client may have closed meanwhile.
    struct PendingAnswer {
        std::shared_ptr<QHttpServerResponder> responder;
        QPointer<QTcpSocket> socket;
    };

    // A completion as it arrived: its body and, when a daily limit is kept, the day it counts on.
    struct Completion {
        QByteArray body{};
        std::optional<DeviceDay> deviceDay{};
    };

    QCoro::Task<void> relay(Completion completion, PendingAnswer answer);

    StandInSettings settings_;
    Clock* clock_;
    std::optional<DailyAllowance> allowance_;
    QNetworkAccessManager network_;
};

} // namespace kelmora::tools
