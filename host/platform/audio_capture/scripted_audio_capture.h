#pragma once

#include "base/shared_completion.h"
#include "host/platform/audio_capture/audio_capture.h"

#include <vector>

namespace kelmora::platform {

// An audio input under a test's control: it decides whether a device exists, its format and how
// a start ends, and delivers buffers to the tap itself.
class ScriptedAudioCapture final : public AudioCapture {
public:
    bool hasInputDevice() const override { return hasInputDevice_; }
    AudioInputFormat inputFormat() const override { return format_; }
    void setTap(Tap tap) override { tap_ = std::move(tap); }
    QCoro::Task<std::optional<NativeError>> start() override;
    void stop() override;
    bool isRunning() const override { return running_; }

    void setHasInputDevice(bool hasDevice) { hasInputDevice_ = hasDevice; }
    void setInputFormat(AudioInputFormat format) { format_ = format; }
    // The next starts fail with this error (none: they succeed).
    void setStartFailure(std::optional<NativeError> failure) { startFailure_ = std::move(failure); }

    // Starts wait until releaseStarts(), as a slow device would.
    void holdStarts() { heldStart_.emplace(); }
    void releaseStarts();

    // Hands one buffer to the tap, as the capture thread would; nothing without a tap.
    void deliver(std::span<const float> samples);
    // The device goes away: delivery ends as after stop().
    void loseDevice();

    bool hasTap() const { return static_cast<bool>(tap_); }
    int startCount() const { return startCount_; }
    int stopCount() const { return stopCount_; }

private:
    bool hasInputDevice_ = true;
    AudioInputFormat format_{.sampleRate = 48000, .channelCount = 1};
    std::optional<NativeError> startFailure_;
    std::optional<SharedCompletion<void>> heldStart_;
    Tap tap_;
    bool running_ = false;
    int startCount_ = 0;
    int stopCount_ = 0;
};

} // namespace kelmora::platform
