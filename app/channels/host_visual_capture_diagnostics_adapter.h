#pragma once

#include "app/channels/contracts/visual_capture_diagnostics.h"
#include "engine/method_channel.h"

#include <memory>

namespace kelmora {

// The capture control over kelmora/diagnostics. A host call is handled only when it is
// "captureCurrent" with a map holding an integer "request_id" and, if any, a text
// "capture_scenario_id", and a handler is set; every other call is answered as not implemented.
class HostVisualCaptureDiagnosticsAdapter : public VisualCaptureDiagnostics {
public:
    explicit HostVisualCaptureDiagnosticsAdapter(engine::Messenger& messenger);
    ~HostVisualCaptureDiagnosticsAdapter() override;

    void setCurrentCaptureHandler(CaptureHandler handler) override;
    QCoro::Task<void> confirmCurrentCaptureHandlerReady() override;
    QCoro::Task<bool> reportCurrentCapture(CurrentCaptureReceipt receipt) override;
    void dispose() override;

    // The request a host call stands for, if it is a well-formed capture request.
    static std::optional<CurrentCaptureRequest> captureRequestOf(const engine::MethodCall& call);

private:
    static QCoro::Task<engine::ChannelValue> answerCapture(std::shared_ptr<CaptureHandler> handler, QString channelName,
                                                           engine::MethodCall call);

    engine::MethodChannel channel_;
    // Shared with calls in flight, which may outlive a dispose.
    std::shared_ptr<CaptureHandler> handler_;
};

} // namespace kelmora
