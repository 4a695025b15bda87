#pragma once

#include "base/clock.h"
#include "base/clock_timer.h"
#include "base/shared_completion.h"
#include "engine/channel_names.h"
#include "engine/host_event_channel.h"
#include "engine/host_method_channel.h"
#include "host/microphone/audio_input_lease.h"
#include "host/microphone/microphone_level_signal.h"
#include "host/platform/audio_capture/audio_capture.h"
#include "host/platform/audio_permissions/audio_permissions.h"

#include <QUuid>

#include <memory>
#include <optional>

namespace kelmora::host {

// Serves kelmora/microphone ("start", "stop") and kelmora/microphone/levels: while the default
// input is open, the smoothed level and the peak every half second. Nothing is recorded; the
// audio only feeds the level.
class MicrophoneBridge : public std::enable_shared_from_this<MicrophoneBridge> {
public:
    static constexpr channels::Name channelName = channels::microphone::channel;
    static constexpr channels::Name levelsChannelName = channels::microphone::levels;
    static inline const QString alreadyActiveCode = QStringLiteral("microphone_already_active");
    static inline const QString permissionRequiredCode = QStringLiteral("microphone_permission_required");
    static inline const QString deviceUnavailableCode = QStringLiteral("microphone_device_unavailable");
    static inline const QString inputBusyCode = QStringLiteral("audio_input_busy");
    static inline const QString invalidAudioFormatCode
        = QStringLiteral("microphone_native_error.invalid_audio_format.0");
    static inline const QString nativeErrorPrefix = QStringLiteral("microphone_native_error");
    static constexpr std::chrono::milliseconds eventInterval{500};

    struct Services {
        std::shared_ptr<platform::AudioCapture> capture;
        std::shared_ptr<platform::AudioPermissions> permissions;
        std::shared_ptr<AudioInputLease> lease;
        std::shared_ptr<Clock> clock;
    };

    // Makes the bridge and installs it on both channels.
    static std::shared_ptr<MicrophoneBridge> create(engine::Messenger& messenger, Services services);
    ~MicrophoneBridge();

    // Whether the input format can be captured: a positive finite sample rate and a channel.
    static bool isUsable(const platform::AudioInputFormat& format);

private:
    MicrophoneBridge(engine::Messenger& messenger, Services services);

    void handle(const engine::MethodCall& call, engine::MethodReply reply);
    void start(engine::MethodReply reply);
    static QCoro::Task<void> awaitEngineStart(std::weak_ptr<MicrophoneBridge> bridge,
                                              std::shared_ptr<platform::AudioCapture> capture,
                                              engine::MethodReply reply);
    void engineStarted(const std::optional<platform::NativeError>& failure, const engine::MethodReply& reply);
    void stop(engine::MethodReply reply);
    void sendLevels();
    void cleanup();

    Services services_;
    const QUuid leaseId_ = QUuid::createUuid();
    // Shared with the tap on the capture thread.
    const std::shared_ptr<MicrophoneLevelSignal> signal_ = std::make_shared<MicrophoneLevelSignal>();
    std::optional<engine::EventSink> eventSink_;
    ClockTimer sampleTimer_;
    bool inputTapInstalled_ = false;
    bool active_ = false;
    // Set while a start waits for the engine; a stop meanwhile waits for it.
    std::optional<SharedCompletion<void>> pendingStart_;
    engine::HostMethodChannel methods_;
    engine::HostEventChannel levels_;
};

} // namespace kelmora::host
