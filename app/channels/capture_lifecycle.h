#pragma once

#include "engine/channel_errors.h"
#include "engine/channel_value.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <exception>
#include <functional>
#include <memory>

namespace kelmora::engine {
class EventChannel;
class EventSubscription;
class MethodChannel;
} // namespace kelmora::engine

namespace kelmora {

// The life cycle that the capture adapters (microphone, recognition) share. A start
// subscribes to the host's events before it asks the host to start, so that no early event
// is lost, and cleans up when the host refuses; events are parsed only while active, and a
// malformed one becomes an error on the adapter's output rather than an exception; a finish
// always ends the capture before it answers.
class CaptureLifecycle {
public:
    // Parses one host event; a FormatError it throws goes to the error handler instead.
    using EventHandler = std::function<void(const engine::ChannelValue& event)>;
    using ErrorHandler = std::function<void(std::exception_ptr error)>;
    // Turns the host's error of a finishing call into the failure its caller sees.
    using FinishErrorMapper = std::function<std::exception_ptr(const engine::ChannelError& error)>;

    // The channels belong to the adapter and outlive this object.
    CaptureLifecycle(const engine::MethodChannel& methods, const engine::EventChannel& events,
                     QString alreadyActiveMessage, EventHandler onEvent, ErrorHandler onError);
    ~CaptureLifecycle();

    bool isActive() const noexcept { return active_; }

    // Raises a state error while active, without a channel call. Otherwise runs `reset`, becomes
    // active, subscribes and invokes the host method; when that fails it becomes inactive,
    // cancels the subscription (awaited) and throws the mapped failure.
    QCoro::Task<void> start(std::function<void()> reset, QString method, engine::ChannelValue arguments = {});

    // Invokes the host method and reads its answer with `readAnswer`; whether that succeeds or
    // fails, becomes inactive and cancels the subscription (awaited) before it answers. Channel
    // errors go through `mapError` (by default the platform failure mapping).
    QCoro::Task<engine::ChannelValue> finish(QString method,
                                             std::function<void(const engine::ChannelValue&)> readAnswer = {},
                                             FinishErrorMapper mapError = {});

private:
    QCoro::Task<void> endCapture();
    void receive(const engine::ChannelValue& event);

    const engine::MethodChannel* methods_;
    const engine::EventChannel* events_;
    QString alreadyActiveMessage_;
    EventHandler onEvent_;
    ErrorHandler onError_;
    bool active_ = false;
    std::shared_ptr<engine::EventSubscription> subscription_;
};

} // namespace kelmora
