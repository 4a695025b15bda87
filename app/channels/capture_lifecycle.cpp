#include "app/channels/capture_lifecycle.h"

#include "app/channels/channel_failure_mapping.h"
#include "base/errors.h"
#include "engine/event_channel.h"
#include "engine/method_channel.h"

namespace kelmora {

CaptureLifecycle::CaptureLifecycle(const engine::MethodChannel& methods, const engine::EventChannel& events,
                                   QString alreadyActiveMessage, EventHandler onEvent, ErrorHandler onError)
    : methods_(&methods)
    , events_(&events)
    , alreadyActiveMessage_(std::move(alreadyActiveMessage))
    , onEvent_(std::move(onEvent))
    , onError_(std::move(onError))
{
}

CaptureLifecycle::~CaptureLifecycle() = default;

QCoro::Task<void> CaptureLifecycle::start(std::function<void()> reset, QString method, engine::ChannelValue arguments)
{
    if (active_)
        throw StateError(alreadyActiveMessage_);
    reset();
    active_ = true;
    subscription_ = events_->listen(
        [this](const engine::ChannelValue& event) { receive(event); },
        [this](const engine::ChannelError& error) { onError_(std::make_exception_ptr(hostPlatformFailure(error))); });

    std::exception_ptr failure;
    try {
        co_await methods_->invoke(std::move(method), std::move(arguments));
    } catch (...) {
        failure = mapChannelFailure(std::current_exception());
    }
    if (failure) {
        co_await endCapture();
        std::rethrow_exception(failure);
    }
}

QCoro::Task<engine::ChannelValue> CaptureLifecycle::finish(QString method,
                                                           std::function<void(const engine::ChannelValue&)> readAnswer,
                                                           FinishErrorMapper mapError)
{
    engine::ChannelValue answer;
    std::exception_ptr failure;
    try {
        answer = co_await methods_->invoke(std::move(method));
        if (readAnswer)
            readAnswer(answer);
    } catch (const engine::ChannelError& error) {
        failure = mapError ? mapError(error) : std::make_exception_ptr(hostPlatformFailure(error));
    } catch (...) {
        failure = std::current_exception();
    }
    co_await endCapture();
    if (failure)
        std::rethrow_exception(failure);
    co_return answer;
}

QCoro::Task<void> CaptureLifecycle::endCapture()
{
    active_ = false;
    const auto subscription = std::move(subscription_);
    subscription_.reset();
    if (subscription)
        co_await subscription->cancel();
}

void CaptureLifecycle::receive(const engine::ChannelValue& event)
{
    if (!active_)
        return;
    try {
        onEvent_(event);
    } catch (const FormatError&) {
        onError_(std::current_exception());
    }
}

} // namespace kelmora
