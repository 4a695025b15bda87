#pragma once

#include "app/channels/capture_lifecycle.h"
#include "app/channels/contracts/microphone.h"
#include "engine/event_channel.h"
#include "engine/method_channel.h"

namespace kelmora {

// Metering of the default input over kelmora/microphone and its levels stream. Each level
// event slides the 20-level window of the latest reading by one; a malformed event is a
// readingFailed with a FormatError and leaves the reading as it was.
class HostMicrophoneAdapter final : public Microphone {
    Q_OBJECT
public:
    explicit HostMicrophoneAdapter(engine::Messenger& messenger, QObject* parent = nullptr);
    ~HostMicrophoneAdapter() override;

    // "Microphone is already active." while metering; the host's refusal as its
    // ExternalCapabilityFailure, after the capture was cleaned up.
    QCoro::Task<void> start() override;
    // Completes at once without a host call when not metering.
    QCoro::Task<void> stop() override;

    bool isActive() const noexcept { return capture_.isActive(); }

private:
    void receive(const engine::ChannelValue& event);

    engine::MethodChannel methods_;
    engine::EventChannel levels_;
    MicrophoneReading latest_ = MicrophoneReading::silent();
    CaptureLifecycle capture_;
};

} // namespace kelmora
