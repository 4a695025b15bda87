/*
 * Answers the app's questions about how this process was launched and passes its capture messages
 * to the capture control, when there is one. Replies come from the stored command line and
 * settings within the call, except for a capture result, which is answered by a coroutine after
 * its file has been written or refused. The accessibility query also acts: the first one that
 * finds the mode enabled switches the hooks on.
 */
#include "host/diagnostics/diagnostics_channel.h"

#include "base/detached_task.h"
#include "host/capture_control/current_capture_control.h"

namespace kelmora::host {

// The level is a threshold, so the debug lines below stay silent unless logging rules turn them
// on.
Q_LOGGING_CATEGORY(diagnosticsLog, "kelmora.host.diagnostics", QtInfoMsg)

DiagnosticsChannel::DiagnosticsChannel(engine::Messenger& messenger, CommandLine commandLine,
                                       MainWindowPresentation::Mode windowPresentationMode,
                                       std::shared_ptr<platform::AccessibilityHooks> accessibilityHooks,
                                       bool inheritsAccessibilityBridge)
    : commandLine_(std::move(commandLine))
    , windowPresentationMode_(windowPresentationMode)
    , accessibilityHooks_(std::move(accessibilityHooks))
    , inheritsAccessibilityBridge_(inheritsAccessibilityBridge)
    , channel_(messenger, channelName)
{
    channel_.setHandler([this](const engine::MethodCall& call, engine::MethodReply reply) {
        handle(call, reply);
        // Tells the state as handle returns; a capture result may be logged as not answered and
        // still get its reply later.
        qCDebug(diagnosticsLog).noquote() << call.method << (reply.isAnswered() ? "answered" : "not answered");
    });
}

std::optional<QString> DiagnosticsChannel::persistentDataMode(const CommandLine& commandLine)
{
    const QStringList values = commandLine.valuesOf(switches::persistentDataMode);
    if (values.isEmpty())
        return defaultPersistentDataMode;
    if (values.size() == 1)
        return values.first();
    // Two or more values are ambiguous, even when equal, so none is chosen and the caller reports
    // an error.
    return std::nullopt;
}

void DiagnosticsChannel::handle(const engine::MethodCall& call, const engine::MethodReply& reply)
{
    const QString& method = call.method;
    if (method == channels::diagnostics::e2eAccessibilityMode) {
        reply.success(e2eAccessibilityMode());
    } else if (method == channels::diagnostics::windowPresentationMode) {
        reply.success(MainWindowPresentation::toWire(windowPresentationMode_));
    } else if (method == channels::diagnostics::persistentDataMode) {
        if (const std::optional<QString> mode = persistentDataMode(commandLine_))
            reply.success(*mode);
        else
            reply.error(repeatedPersistentDataModeCode, repeatedPersistentDataModeMessage);
    } else if (method == channels::diagnostics::launchDebug) {
        // An unset value is answered as null, which the app can tell apart from false.
        reply.success(launchDebug_ ? engine::ChannelValue(*launchDebug_) : engine::ChannelValue());
    } else if (method == channels::diagnostics::captureCurrentReady) {
        if (!captureControl_) {
            reply.success(false); // no capture control in this process: nothing to acknowledge
            return;
        }
        // The control, arguments and reply are captured by value, because the references given to
        // this method end with the call while the write goes on.
        auto acknowledge = [control = captureControl_, arguments = call.arguments, reply]() -> QCoro::Task<void> {
            const bool accepted = co_await control->acknowledge(arguments);
            reply.success(accepted);
        };
        runDetached(std::move(acknowledge), QStringLiteral("diagnostics.capture_current_ready"));
    } else if (method == channels::diagnostics::captureCurrentBridgeReady) {
        if (captureControl_)
            captureControl_->confirmAppCaptureHandlerReady();
        // Answers true without a capture control as well, so the app's announcement does not fail
        // in an ordinary run.
        reply.success(true);
    } else {
        reply.notImplemented();
    }
}

bool DiagnosticsChannel::e2eAccessibilityMode()
{
    const bool enabled = inheritsAccessibilityBridge_ || commandLine_.contains(switches::e2eAccessibilityBridge);
    if (enabled && !accessibilityHooksInstalled_) {
        // Marked before enabling, so a query made from within enable would not enable the hooks a
        // second time.
        accessibilityHooksInstalled_ = true;
        accessibilityHooks_->enable();
    }
    return enabled;
}

} // namespace kelmora::host
