#pragma once

#include "engine/channel_value.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace kelmora {

// The host asks for a capture of the current screen (automated runs only).
struct CurrentCaptureRequest {
    qint64 requestId = 0;
    std::optional<QString> captureScenarioId;

    bool operator==(const CurrentCaptureRequest&) const = default;
};

// What a capture reports back: the window as a PNG and the geometry of its marked elements.
struct CurrentCaptureReceipt {
    static inline const QString activeSessionState = QStringLiteral("active-session");

    qint64 requestId = 0;
    double devicePixelRatio = 1.0;
    engine::ChannelMap elements; // element id -> geometry entry
    std::optional<QString> captureScenarioId;
    QString pngBase64;
};

// The screen-capture control of automated runs, over kelmora/diagnostics.
class VisualCaptureDiagnostics {
public:
    // Completes when the capture has been reported; its failure fails the host's call.
    using CaptureHandler = std::function<QCoro::Task<void>(CurrentCaptureRequest request)>;

    virtual ~VisualCaptureDiagnostics() = default;

    // Stores the handler and starts receiving the host's capture requests.
    virtual void setCurrentCaptureHandler(CaptureHandler handler) = 0;
    // Tells the host that requests may come; it sends none before.
    virtual QCoro::Task<void> confirmCurrentCaptureHandlerReady() = 0;
    // True when the host accepted the capture for its current request.
    virtual QCoro::Task<bool> reportCurrentCapture(CurrentCaptureReceipt receipt) = 0;
    // Drops the handler and stops receiving the host's calls.
    virtual void dispose() = 0;
};

} // namespace kelmora
