#pragma once

#include "base/clock.h"
#include "base/clock_timer.h"
#include "base/json.h"
#include "engine/channel_value.h"
#include "engine/host_method_channel.h"
#include "host/application/command_line.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace kelmora::host {

// Lets an outside harness ask the running app for a capture of its current screen through three
// files in the folder given by "--capture-current-control=": the harness writes "request.json",
// the host forwards each new request to the app as "captureCurrent" once the app has announced
// its capture handler, writes the app's result to "ready.json" and logs every step as a line of
// "events.jsonl". File work runs off the UI thread.
class CurrentCaptureControl : public std::enable_shared_from_this<CurrentCaptureControl> {
public:
    static constexpr std::chrono::milliseconds pollInterval{50};

    // None without the switch, or when its first value is empty. A relative folder is taken from
    // the current folder at start-up, so later changes of the current folder move nothing.
    static std::shared_ptr<CurrentCaptureControl> fromCommandLine(const CommandLine& commandLine,
                                                                  std::shared_ptr<Clock> clock);

    const QString& directory() const { return directory_; }

    // Logs the installation and starts polling the request file, at once and every 50 ms.
    void install(engine::HostMethodChannel& diagnostics);
    // The app's capture handler is set: requests are forwarded from now on.
    void confirmAppCaptureHandlerReady();
    // Writes an app result for the request last forwarded to "ready.json"; false when the result
    // is malformed, for another request, or could not be written.
    QCoro::Task<bool> acknowledge(engine::ChannelValue arguments);

private:
    CurrentCaptureControl(QString directory, std::shared_ptr<Clock> clock);

    void poll();
    static QCoro::Task<void> readAndForward(std::weak_ptr<CurrentCaptureControl> control, QString requestPath);
    void consider(const QByteArray& content);
    void record(const QString& event, const std::optional<QString>& state = std::nullopt,
                std::optional<qint64> requestId = std::nullopt);

    const QString directory_;
    const QString requestPath_;
    const QString readyPath_;
    const QString eventsPath_;
    ClockTimer timer_;
    engine::HostMethodChannel* diagnostics_ = nullptr;
    std::optional<qint64> lastRequestId_;
    bool appCaptureHandlerReady_ = false;
    // One read of the request file at a time; a tick during a slow read is skipped.
    bool reading_ = false;
};

} // namespace kelmora::host
