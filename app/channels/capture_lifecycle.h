#pragma once

#include "base/errors.h"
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

// A host call of a capture was still unanswered when the capture ended (a cancel or a stop
// finished first, or the adapter went away); its waiter is released with this.
class CaptureEnded : public Error {
public:
    CaptureEnded();
};

// The life cycle that the capture adapters (microphone, recognition) share. A start
// subscribes to the host's events before it asks the host to start, so that no early event
// is lost, and cleans up when the host refuses; events are parsed only while active, and a
// malformed one becomes an error on the adapter's output rather than an exception; a finish
// always ends the capture before it answers.
//
// Each start begins a capture of its own. Ending a capture releases the calls of that capture
// the host has not answered with CaptureEnded, so that no caller waits for ever on a host that
// dropped a call; an answer or failure that arrives for an ended capture never touches a newer one.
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
    CaptureLifecycle(const CaptureLifecycle&) = delete;
    CaptureLifecycle& operator=(const CaptureLifecycle&) = delete;

    bool isActive() const noexcept { return current_ != nullptr; }

    // Raises a state error while active, without a channel call. Otherwise runs `reset`, becomes
    // active, subscribes and invokes the host method; when that fails it becomes inactive,
    // cancels the subscription (awaited) and throws the mapped failure.
    QCoro::Task<void> start(std::function<void()> reset, QString method, engine::ChannelValue arguments = {});

    // While active (else a state error): invokes the host method and reads its answer with
    // `readAnswer`; whether that succeeds or fails, becomes inactive and cancels the subscription
    // (awaited) before it answers. Channel errors go through `mapError` (by default the platform
    // failure mapping).
    QCoro::Task<engine::ChannelValue> finish(QString method,
                                             std::function<void(const engine::ChannelValue&)> readAnswer = {},
                                             FinishErrorMapper mapError = {});

private:
    struct Capture;

    QCoro::Task<engine::ChannelValue> invokeDuring(std::shared_ptr<Capture> capture, QString method,
                                                   engine::ChannelValue arguments);
    // Ends the capture if it is still the current one.
    QCoro::Task<void> endCapture(std::shared_ptr<Capture> capture);
    void receive(const engine::ChannelValue& event);

    const engine::MethodChannel* methods_;
    const engine::EventChannel* events_;
    QString alreadyActiveMessage_;
    EventHandler onEvent_;
    ErrorHandler onError_;
    std::shared_ptr<Capture> current_;
};

} // namespace kelmora
