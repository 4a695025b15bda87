#pragma once

#include "host/platform/audio_capture/audio_capture.h"

#include <mutex>

namespace kelmora::platform {

// The tap of a capture backend: set on the UI thread, called on the capture thread. Setting
// waits for a call that is running, so the old tap is never used after it was replaced.
class CaptureTap {
public:
    void set(AudioCapture::Tap tap);
    // Calls the tap, if any, with the samples.
    void deliver(std::span<const float> samples);

private:
    std::mutex mutex_;
    AudioCapture::Tap tap_;
};

} // namespace kelmora::platform
