/*
 * Runs one capture at a time against the host: a start opens the event subscription and makes the
 * host call, a finish makes the closing call and tears the capture down. Both go through
 * invokeDuring, which waits on a completion kept in the Capture instead of on the host directly,
 * so endCapture can release the waiter even when the host stays silent. current_ is the shared
 * state: it gates events and a second start, and comparing it with a coroutine's own Capture tells
 * whether that capture is still the running one.
 */
#include "app/channels/capture_lifecycle.h"

#include "app/channels/channel_failure_mapping.h"
#include "base/detached_task.h"
#include "base/shared_completion.h"
#include "engine/event_channel.h"
#include "engine/method_channel.h"

#include <utility>
#include <vector>

namespace kelmora {

CaptureEnded::CaptureEnded()
    : Error(QStringLiteral("The capture ended before the host answered."))
{
}

struct CaptureLifecycle::Capture {
    std::shared_ptr<engine::EventSubscription> subscription;
    std::vector<SharedCompletion<engine::ChannelValue>> unanswered;

    void releaseUnanswered()
    {
        // Emptying the list first keeps this loop independent of whatever a released waiter does,
        // and a second call finds nothing to fail. Answered completions stay listed until the
        // capture ends, hence the check before failing.
        for (auto& answer : std::exchange(unanswered, {})) {
            if (!answer.isCompleted())
                answer.fail(std::make_exception_ptr(CaptureEnded()));
        }
    }
};

namespace {

// Hands the host's answer on unless the waiter was released meanwhile; holds only the call.
QCoro::Task<void> forwardAnswer(QCoro::Task<engine::ChannelValue> call, SharedCompletion<engine::ChannelValue> answer)
{
    try {
        engine::ChannelValue value = co_await call;
        if (!answer.isCompleted())
            answer.complete(std::move(value));
    } catch (...) {
        if (!answer.isCompleted())
            answer.fail(std::current_exception());
    }
}

} // namespace

CaptureLifecycle::CaptureLifecycle(const engine::MethodChannel& methods, const engine::EventChannel& events,
                                   QString alreadyActiveMessage, EventHandler onEvent, ErrorHandler onError)
    : methods_(&methods)
    , events_(&events)
    , alreadyActiveMessage_(std::move(alreadyActiveMessage))
    , onEvent_(std::move(onEvent))
    , onError_(std::move(onError))
{
}

CaptureLifecycle::~CaptureLifecycle()
{
    // Dropping the subscription cancels it; released waiters find no current capture to touch.
    if (const auto capture = std::exchange(current_, nullptr))
        capture->releaseUnanswered();
}

QCoro::Task<void> CaptureLifecycle::start(std::function<void()> reset, QString method, engine::ChannelValue arguments)
{
    if (current_)
        throw StateError(alreadyActiveMessage_);
    reset();
    const auto capture = std::make_shared<Capture>();
    // Set before listen, because receive drops events while there is no current capture. Set after
    // reset, so a reset that throws leaves the lifecycle inactive.
    current_ = capture;
    capture->subscription = events_->listen(
        [this](const engine::ChannelValue& event) { receive(event); },
        [this](const engine::ChannelError& error) { onError_(std::make_exception_ptr(hostPlatformFailure(error))); });

    // A catch block cannot contain co_await, so the failure is carried out of it and rethrown once
    // the cleanup has been awaited.
    std::exception_ptr failure;
    try {
        co_await invokeDuring(capture, std::move(method), std::move(arguments));
    } catch (...) {
        failure = mapChannelFailure(std::current_exception());
    }
    if (failure) {
        // Does nothing when a finish has already ended this capture: the pending start is then
        // released with CaptureEnded, which the mapping leaves unchanged and the caller receives.
        co_await endCapture(capture);
        std::rethrow_exception(failure);
    }
}

QCoro::Task<engine::ChannelValue> CaptureLifecycle::finish(QString method,
                                                           std::function<void(const engine::ChannelValue&)> readAnswer,
                                                           FinishErrorMapper mapError)
{
    // Held locally across the awaits, so that the end below applies to this capture even if
    // another has become current meanwhile.
    const auto capture = current_;
    if (!capture)
        throw StateError(QStringLiteral("There is no capture to finish."));
    engine::ChannelValue answer;
    std::exception_ptr failure;
    try {
        answer = co_await invokeDuring(capture, std::move(method), {});
        // Runs inside the try, so an answer that cannot be read still ends the capture before its
        // exception reaches the caller.
        if (readAnswer)
            readAnswer(answer);
    } catch (const engine::ChannelError& error) {
        failure = mapError ? mapError(error) : std::make_exception_ptr(hostPlatformFailure(error));
    } catch (...) {
        failure = std::current_exception();
    }
    co_await endCapture(capture);
    if (failure)
        std::rethrow_exception(failure);
    co_return answer;
}

QCoro::Task<engine::ChannelValue> CaptureLifecycle::invokeDuring(std::shared_ptr<Capture> capture, QString method,
                                                                 engine::ChannelValue arguments)
{
    const SharedCompletion<engine::ChannelValue> answer;
    // Listed before the host is called, so the capture can release this waiter from the first
    // moment. The list, the detached forwarder and this coroutine share one completion, and
    // whichever side settles it first wins.
    capture->unanswered.push_back(answer);
    runDetached(forwardAnswer(methods_->invoke(std::move(method), std::move(arguments)), answer),
                QStringLiteral("capture_lifecycle.answer"));
    co_return co_await answer;
}

QCoro::Task<void> CaptureLifecycle::endCapture(std::shared_ptr<Capture> capture)
{
    if (!capture || current_ != capture)
        co_return;
    // Cleared before the cancel is awaited: from here on events are dropped, a new start is
    // allowed, and an overlapping finish of the same capture returns early above.
    current_.reset();
    capture->releaseUnanswered();
    if (const auto subscription = std::move(capture->subscription))
        co_await subscription->cancel();
}

void CaptureLifecycle::receive(const engine::ChannelValue& event)
{
    if (!current_)
        return;
    try {
        onEvent_(event);
    } catch (const FormatError&) {
        onError_(std::current_exception());
    }
}

} // namespace kelmora
