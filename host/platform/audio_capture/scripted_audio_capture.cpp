#include "host/platform/audio_capture/scripted_audio_capture.h"

namespace kelmora::platform {

QCoro::Task<std::optional<NativeError>> ScriptedAudioCapture::start()
{
    ++startCount_;
    if (heldStart_) {
        const SharedCompletion<void> released = *heldStart_;
        co_await released;
    }
    running_ = !startFailure_;
    co_return std::optional<NativeError>(startFailure_);
}

void ScriptedAudioCapture::releaseStarts()
{
    if (heldStart_)
        std::exchange(heldStart_, std::nullopt)->complete();
}

void ScriptedAudioCapture::stop()
{
    ++stopCount_;
    running_ = false;
}

void ScriptedAudioCapture::deliver(std::span<const float> samples)
{
    if (tap_)
        tap_(samples);
}

void ScriptedAudioCapture::loseDevice()
{
    running_ = false;
    hasInputDevice_ = false;
}

} // namespace kelmora::platform
