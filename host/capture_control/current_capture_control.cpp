/*
 * Polls a request file and matches the app's answers to what was forwarded. Each tick starts at
 * most one background read, whose content goes to consider; that forwards a new id once and
 * remembers it. acknowledge then accepts only an answer carrying the remembered id and writes it
 * out. Forwarding needs both install, which supplies the channel, and the app's confirmation that
 * its handler is ready. Coroutines hold the control weakly across file work, so pending work does
 * not keep it alive.
 */
#include "host/capture_control/current_capture_control.h"

#include "base/atomic_file.h"
#include "base/detached_task.h"
#include "base/errors.h"
#include "base/file_read.h"
#include "base/file_work_queue.h"
#include "base/json_lines_journal.h"
#include "engine/channel_names.h"
#include "host/capture_control/capture_request.h"
#include "host/diagnostic_files/diagnostic_json_file.h"

#include <QDir>
#include <QFileInfo>

namespace kelmora::host {

std::shared_ptr<CurrentCaptureControl> CurrentCaptureControl::fromCommandLine(const CommandLine& commandLine,
                                                                              std::shared_ptr<Clock> clock)
{
    const std::optional<QString> directory = commandLine.firstValueOf(switches::captureCurrentControl);
    if (!directory || directory->isEmpty())
        return nullptr;
    return std::shared_ptr<CurrentCaptureControl>(
        new CurrentCaptureControl(QFileInfo(*directory).absoluteFilePath(), std::move(clock)));
}

CurrentCaptureControl::CurrentCaptureControl(QString directory, std::shared_ptr<Clock> clock)
    : directory_(std::move(directory))
    , requestPath_(QDir(directory_).filePath(QStringLiteral("request.json")))
    , readyPath_(QDir(directory_).filePath(QStringLiteral("ready.json")))
    , eventsPath_(QDir(directory_).filePath(QStringLiteral("events.jsonl")))
    , timer_(std::move(clock))
{
}

void CurrentCaptureControl::install(engine::HostMethodChannel& diagnostics)
{
    // Borrowed, not owned: the channel must stay alive for as long as this control can forward
    // requests.
    diagnostics_ = &diagnostics;
    record(QStringLiteral("native_control_installed"));
    timer_.startRepeating(pollInterval, [this] { poll(); });
    poll();
}

void CurrentCaptureControl::confirmAppCaptureHandlerReady()
{
    appCaptureHandlerReady_ = true;
    record(QStringLiteral("app_capture_handler_ready"));
    poll(); // a request already waiting is forwarded without waiting for the next tick
}

void CurrentCaptureControl::poll()
{
    if (reading_)
        return;
    // Set before the read starts and cleared once it ends, failed or not; if it stayed set,
    // polling would stop for good.
    reading_ = true;
    runDetached(readAndForward(weak_from_this(), requestPath_), QStringLiteral("capture_control.poll"));
}

QCoro::Task<void> CurrentCaptureControl::readAndForward(std::weak_ptr<CurrentCaptureControl> control,
                                                        QString requestPath)
{
    // Shared by the coroutine and the closure that runs off the UI thread, so the buffer outlives
    // whichever finishes first. An empty optional inside means no file or a failed read.
    auto content = std::make_shared<std::optional<QByteArray>>();
    try {
        std::function<void()> read = [requestPath, content] { *content = readWholeFileIfPresent(requestPath); };
        co_await runFileWork(requestPath, std::move(read));
    } catch (const Error&) {
        content->reset(); // unreadable: looked at again at the next tick
    }
    // The control may have been destroyed during the read, so members are touched only through
    // this locked pointer.
    const std::shared_ptr<CurrentCaptureControl> self = control.lock();
    if (!self)
        co_return;
    self->reading_ = false;
    if (*content)
        self->consider(**content);
}

void CurrentCaptureControl::consider(const QByteArray& content)
{
    const std::optional<CaptureRequest> request = captureRequestOf(content);
    if (!request)
        return;
    // A rejection leaves lastRequestId_ alone, so the app's answer to a capture forwarded earlier
    // is still accepted.
    if (!request->capturesCurrent) {
        record(QStringLiteral("native_request_rejected"), std::nullopt, request->requestId);
        return;
    }
    // A request that arrives before the app is ready is not remembered, so a later poll forwards
    // it. The file stays in place after forwarding, and the id check stops repeats: id 7 goes out
    // once, however many ticks find it. Only the latest id is compared, so 7, 8, 7 is forwarded
    // three times.
    if (!appCaptureHandlerReady_ || lastRequestId_ == request->requestId)
        return;
    // Remembered before the call goes out, so an answer that comes back at once already finds its
    // id here.
    lastRequestId_ = request->requestId;
    record(QStringLiteral("native_current_capture_dispatched"), std::nullopt, request->requestId);

    engine::ChannelMap arguments{{QStringLiteral("request_id"), request->requestId}};
    if (request->scenarioId)
        arguments.insert(QStringLiteral("capture_scenario_id"), *request->scenarioId);
    if (diagnostics_)
        diagnostics_->invoke(channels::diagnostics::captureCurrent, arguments);
}

QCoro::Task<bool> CurrentCaptureControl::acknowledge(engine::ChannelValue arguments)
{
    const bool wellFormed = arguments.isMap() && arguments.value(QStringLiteral("state")).isString()
        && arguments.value(QStringLiteral("request_id")).isInt();
    // The order matters: the fields are compared only when well formed, and lastRequestId_ is
    // dereferenced only when it holds a value. An answer to an older request is turned away once a
    // newer one has been forwarded.
    if (!wellFormed || !lastRequestId_ || arguments.value(QStringLiteral("request_id")).toInt() != *lastRequestId_) {
        record(QStringLiteral("native_ready_rejected"));
        co_return false;
    }
    const QString state = arguments.value(QStringLiteral("state")).toString();
    const qint64 requestId = arguments.value(QStringLiteral("request_id")).toInt();
    record(QStringLiteral("native_ready_received"), state, requestId);

    // Taken before the wait, along with a copy of the path: after it, only locals and the locked
    // pointer are used.
    const std::weak_ptr<CurrentCaptureControl> control = weak_from_this();
    const QString readyPath = readyPath_;
    bool written = false;
    try {
        // Replaced by one rename of a finished file, so a reader never finds it missing or half written.
        QByteArray bytes = json::encode(jsonOfChannelValue(arguments));
        co_await replaceFileInBackground(readyPath, std::move(bytes));
        written = true;
    } catch (const Error&) {
        written = false;
    }
    const std::shared_ptr<CurrentCaptureControl> self = control.lock();
    // Without the control there is nowhere to log, but the caller still learns whether the file
    // was written.
    if (!self)
        co_return written;
    if (written)
        self->record(QStringLiteral("native_ready_written"), state, requestId);
    else
        self->record(QStringLiteral("native_ready_write_failed"));
    co_return written;
}

void CurrentCaptureControl::record(const QString& event, const std::optional<QString>& state,
                                   std::optional<qint64> requestId)
{
    json::Json line = json::Json::object();
    line["event"] = json::toUtf8(event);
    if (state)
        line["state"] = json::toUtf8(*state);
    if (requestId)
        line["request_id"] = *requestId;
    // The log never creates the folder and its failures change nothing else.
    auto append = [path = eventsPath_, line]() -> QCoro::Task<void> {
        try {
            JsonLinesJournal journal(path);
            co_await journal.append(line, JsonLinesJournal::MissingFolder::fail);
        } catch (const Error&) {
        }
    };
    // The lambda is handed over itself rather than its task: a coroutine lambda reads its captures
    // from the closure object, which must live until the coroutine ends.
    runDetached(std::move(append), QStringLiteral("capture_control.record"));
}

} // namespace kelmora::host
