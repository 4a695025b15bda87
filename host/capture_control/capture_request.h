#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace kelmora::host {

// One request an outside harness wrote to "request.json": its id, whether it asks for a capture of
// the current screen (the action "capture_current"), and the scenario it names, if any.
struct CaptureRequest {
    qint64 requestId = 0;
    bool capturesCurrent = false;
    std::optional<QString> scenarioId{};
};

// None for content that is no JSON or has no integer "request_id"; a request with any other
// action is one that does not capture. A scenario id is a non-empty text.
std::optional<CaptureRequest> captureRequestOf(const QByteArray& content);

} // namespace kelmora::host
