/*
 * Links the host's capture requests to a handler set by the app, and sends the finished capture
 * back over the same channel. An incoming call is checked by captureRequestOf and then run by
 * answerCapture; the app calls reportCurrentCapture itself, as a separate outgoing call. A handler
 * should be set before confirmCurrentCaptureHandlerReady tells the host that captures can be
 * requested.
 */
#include "app/channels/host_visual_capture_diagnostics_adapter.h"

#include "engine/channel_names.h"

namespace kelmora {

HostVisualCaptureDiagnosticsAdapter::HostVisualCaptureDiagnosticsAdapter(engine::Messenger& messenger)
    : channel_(messenger, channels::diagnostics::channel)
{
}

HostVisualCaptureDiagnosticsAdapter::~HostVisualCaptureDiagnosticsAdapter()
{
    dispose();
}

void HostVisualCaptureDiagnosticsAdapter::setCurrentCaptureHandler(CaptureHandler handler)
{
    // Each call gets a new holder rather than a changed one, so a request already running keeps
    // the handler it started with.
    handler_ = std::make_shared<CaptureHandler>(std::move(handler));
    const QString channelName = channel_.name();
    // Captures the holder and the name but not this, so an answer still in progress does not
    // depend on the adapter being alive.
    channel_.setHandler([handler = handler_, channelName](engine::MethodCall call) {
        return answerCapture(handler, channelName, std::move(call));
    });
}

QCoro::Task<engine::ChannelValue>
HostVisualCaptureDiagnosticsAdapter::answerCapture(std::shared_ptr<CaptureHandler> handler, QString channelName,
                                                   engine::MethodCall call)
{
    const auto request = captureRequestOf(call);
    // The holder exists even when an empty function was set, so its content is tested too.
    if (!request || !*handler)
        throw engine::MissingChannelHandler(channelName, call.method);
    // The host gets true only once the handler has finished; an exception from the handler
    // replaces that answer.
    co_await (*handler)(*request);
    co_return engine::ChannelValue(true);
}

QCoro::Task<void> HostVisualCaptureDiagnosticsAdapter::confirmCurrentCaptureHandlerReady()
{
    co_await channel_.invoke(channels::diagnostics::captureCurrentBridgeReady);
}

QCoro::Task<bool> HostVisualCaptureDiagnosticsAdapter::reportCurrentCapture(CurrentCaptureReceipt receipt)
{
    engine::ChannelMap report{
        {QStringLiteral("state"), CurrentCaptureReceipt::activeSessionState},
        {QStringLiteral("request_id"), receipt.requestId},
        {QStringLiteral("device_pixel_ratio"), receipt.devicePixelRatio},
        {QStringLiteral("elements"), std::move(receipt.elements)},
    };
    // Without a scenario the key is left out altogether, not sent as null.
    if (receipt.captureScenarioId)
        report.insert(QStringLiteral("capture_scenario_id"), *receipt.captureScenarioId);
    report.insert(QStringLiteral("png_base64"), std::move(receipt.pngBase64));
    const engine::ChannelValue answer
        = co_await channel_.invoke(channels::diagnostics::captureCurrentReady, std::move(report));
    // No answer counts as not accepted.
    co_return !answer.isNull() && answer.toBool();
}

void HostVisualCaptureDiagnosticsAdapter::dispose()
{
    // Drops only this object's share; a running answerCapture holds its own.
    handler_.reset();
    channel_.setHandler({});
}

std::optional<CurrentCaptureRequest>
HostVisualCaptureDiagnosticsAdapter::captureRequestOf(const engine::MethodCall& call)
{
    if (call.method != channels::diagnostics::captureCurrent || !call.arguments.isMap())
        return std::nullopt;
    const engine::ChannelValue requestId = call.arguments.value(QStringLiteral("request_id"));
    const engine::ChannelValue scenario = call.arguments.value(QStringLiteral("capture_scenario_id"));
    // A null scenario passes as "none", but one of another kind, such as a number, rejects the
    // whole request.
    if (!requestId.isInt() || !(scenario.isNull() || scenario.isString()))
        return std::nullopt;
    CurrentCaptureRequest request{requestId.toInt(), std::nullopt};
    if (scenario.isString())
        request.captureScenarioId = scenario.toString();
    return request;
}

} // namespace kelmora
