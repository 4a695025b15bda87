#pragma once

#include "app/core/diagnostics/quality_event.h"

#include <QCoro/QCoroTask>
#include <QNetworkAccessManager>
#include <QObject>
#include <QSet>
#include <QUrl>

#include <functional>
#include <memory>

namespace kelmora {

class Clock;
class DeviceIdentifierSource;
class HostAppVersionAdapter;

// Tells the tutoring service, per device, that something went wrong for a learner: one JSON
// POST to <base>/telemetry/events, at most once per kind, screen and error type in a run.
// Never queued, never retried; every failure of its own ends the report silently.
class HttpQualityEventClient : public QObject, public QualityEventSink {
    Q_OBJECT
public:
    // The current screen name, asked at every report.
    using ScreenNameQuery = std::function<QString()>;

    static constexpr std::chrono::seconds phaseTimeout{20};

    // The adapters and the clock must outlive the client.
    HttpQualityEventClient(QUrl baseUrl, HostAppVersionAdapter& appVersion, ScreenNameQuery screenName,
                           DeviceIdentifierSource& deviceIdentifier, Clock& clock, QObject* parent = nullptr);

    // On the deployment's tutoring service.
    static std::unique_ptr<HttpQualityEventClient> fromEnvironment(Clock& clock, HostAppVersionAdapter& appVersion,
                                                                   ScreenNameQuery screenName,
                                                                   DeviceIdentifierSource& deviceIdentifier);

    // Returns at once and never throws.
    void report(const QualityEvent& event) override;

    // A screen name in snake case of ASCII letters, digits, "_" and "-" (at most 64; "unknown"
    // when empty): "ConversationScreen" -> "conversation_screen".
    static QString screenIdentifier(const QString& name);
    // The name with everything but ASCII letters, digits, "_" and "." as "_" (at most 64;
    // "Unknown" when empty).
    static QString errorTypeIdentifier(const QString& name);

private:
    // One event as it is sent, each member already an identifier.
    struct Report {
        QString kind{};
        QString screen{};
        QString errorType{};
    };

    QCoro::Task<void> send(Report report);

    QUrl baseUrl_;
    HostAppVersionAdapter* appVersion_;
    ScreenNameQuery screenName_;
    DeviceIdentifierSource* deviceIdentifier_;
    Clock* clock_;
    QNetworkAccessManager network_;
    QSet<QString> sentKeys_;
};

} // namespace kelmora
