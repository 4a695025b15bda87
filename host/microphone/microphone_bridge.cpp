/*
 * Serves the microphone's start and stop calls and sends level readings to a listener while
 * capture runs. A start passes its checks, takes the lease, installs the tap and waits for the
 * engine in a detached task; engineStarted() then either begins the timer or undoes everything.
 * The tap publishes into the shared signal and the timer reads from it, so samples and events run
 * at their own pace. Teardown of an opened or half-opened capture goes through cleanup().
 */
#include "host/microphone/microphone_bridge.h"

#include "base/detached_task.h"
#include "host/microphone/microphone_level_calibration.h"
#include "host/microphone/native_error_code.h"

#include <cmath>

namespace kelmora::host {

using platform::AudioPermission;
using platform::NativeError;
using platform::PermissionStatus;

std::shared_ptr<MicrophoneBridge> MicrophoneBridge::create(engine::Messenger& messenger, Services services)
{
    return std::shared_ptr<MicrophoneBridge>(new MicrophoneBridge(messenger, std::move(services)));
}

MicrophoneBridge::MicrophoneBridge(engine::Messenger& messenger, Services services)
    : services_(std::move(services))
    , sampleTimer_(services_.clock)
    , methods_(messenger, channelName)
    , levels_(messenger, levelsChannelName)
{
    methods_.setHandler(
        [this](const engine::MethodCall& call, engine::MethodReply reply) { handle(call, std::move(reply)); });
    levels_.setStreamHandler(engine::StreamHandler{
        .onListen = [this](engine::EventSink sink) -> std::optional<engine::ChannelError> {
            eventSink_ = std::move(sink);
            return std::nullopt;
        },
        .onCancel = [this] { eventSink_.reset(); },
    });
}

MicrophoneBridge::~MicrophoneBridge()
{
    // A start still waiting for the engine has its tap installed but is not active yet, so the tap
    // flag is needed to give the lease back in that case.
    if (active_ || inputTapInstalled_)
        cleanup();
}

bool MicrophoneBridge::isUsable(const platform::AudioInputFormat& format)
{
    // The finite check is there for infinity, which would pass the comparison with zero.
    return std::isfinite(format.sampleRate) && format.sampleRate > 0 && format.channelCount > 0;
}

void MicrophoneBridge::handle(const engine::MethodCall& call, engine::MethodReply reply)
{
    if (call.method == channels::microphone::start)
        start(std::move(reply));
    else if (call.method == channels::microphone::stop)
        stop(std::move(reply));
    else
        reply.notImplemented();
}

void MicrophoneBridge::start(engine::MethodReply reply)
{
    // `pendingStart_` covers the time between an accepted start and the engine's answer, when
    // `active_` is still false.
    if (active_ || pendingStart_) {
        reply.error(alreadyActiveCode);
        return;
    }
    if (services_.permissions->status(AudioPermission::microphone) != PermissionStatus::authorized) {
        reply.error(permissionRequiredCode);
        return;
    }
    if (!services_.capture->hasInputDevice()) {
        reply.error(deviceUnavailableCode);
        return;
    }
    // Taken after the other refusals, so that those can return with nothing to undo. From here on
    // a failure has to go through cleanup(), or the input would stay leased.
    if (!services_.lease->acquire(leaseId_)) {
        reply.error(inputBusyCode);
        return;
    }
    signal_->reset();
    if (!isUsable(services_.capture->inputFormat())) {
        cleanup();
        reply.error(invalidAudioFormatCode);
        return;
    }
    // Captures the signal pointer and not the bridge, so a late call of the tap does not touch a
    // destroyed bridge.
    services_.capture->setTap(
        [signal = signal_](std::span<const float> samples) { signal->publish(microphoneLevel(samples)); });
    inputTapInstalled_ = true;
    // Set before the task is launched: if the engine answers without suspending, engineStarted()
    // runs at once and dereferences it.
    pendingStart_.emplace();
    runDetached(awaitEngineStart(weak_from_this(), services_.capture, std::move(reply)),
                QStringLiteral("microphone_bridge.start"));
}

QCoro::Task<void> MicrophoneBridge::awaitEngineStart(std::weak_ptr<MicrophoneBridge> bridge,
                                                     std::shared_ptr<platform::AudioCapture> capture,
                                                     engine::MethodReply reply)
{
    const std::optional<NativeError> failure = co_await capture->start();
    if (const std::shared_ptr<MicrophoneBridge> self = bridge.lock())
        self->engineStarted(failure, reply);
    else
        capture->stop();
}

void MicrophoneBridge::engineStarted(const std::optional<NativeError>& failure, const engine::MethodReply& reply)
{
    // Empties the member first and keeps a copy, which is needed to wake the waiting stops at the
    // end.
    SharedCompletion<void> started = *std::exchange(pendingStart_, std::nullopt);
    if (failure) {
        // Done before the reply, so that the lease is free again if the caller retries on the
        // error.
        cleanup();
        reply.error(
            nativeErrorCode(nativeErrorPrefix, *failure), std::nullopt,
            engine::ChannelValue{{QStringLiteral("domain"), failure->domain}, {QStringLiteral("code"), failure->code}});
    } else {
        active_ = true;
        sampleTimer_.startRepeating(eventInterval, [this] { sendLevels(); });
        reply.success();
    }
    // Last, so that a waiting stop finds `active_` already settled and answers after the start
    // did.
    started.complete();
}

void MicrophoneBridge::stop(engine::MethodReply reply)
{
    if (!pendingStart_) {
        if (active_ || inputTapInstalled_)
            cleanup();
        reply.success();
        return;
    }
    // The start answers first; this stop then closes what it opened.
    auto stopAfterStart
        = [bridge = weak_from_this(), started = *pendingStart_, reply = std::move(reply)]() -> QCoro::Task<void> {
        co_await started;
        // After a failed start, or when another waiting stop was quicker, both flags are false and
        // only the reply remains.
        if (const std::shared_ptr<MicrophoneBridge> self = bridge.lock();
            self && (self->active_ || self->inputTapInstalled_))
            self->cleanup();
        reply.success();
    };
    // The captures live in the closure and not in the coroutine's frame, so the closure itself is
    // handed over rather than the task it returns.
    runDetached(std::move(stopAfterStart), QStringLiteral("microphone_bridge.stop"));
}

void MicrophoneBridge::sendLevels()
{
    // Without a listener the timer goes on ticking, so one that subscribes later gets readings
    // from the next tick.
    if (!active_ || !eventSink_)
        return;
    const MicrophoneLevelSignal::Reading reading = signal_->read();
    eventSink_->success(
        engine::ChannelValue{{QStringLiteral("level"), reading.level}, {QStringLiteral("peak"), reading.peak}});
}

void MicrophoneBridge::cleanup()
{
    sampleTimer_.stop();
    // Also after the device went away, so that the backend closes it.
    services_.capture->stop();
    if (inputTapInstalled_) {
        services_.capture->setTap({});
        inputTapInstalled_ = false;
    }
    active_ = false;
    signal_->reset();
    // Released last, so that the next owner cannot get the input before this capture has been told
    // to stop.
    services_.lease->release(leaseId_);
}

} // namespace kelmora::host
