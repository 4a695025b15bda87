#include "host/platform/audio_capture/capture_tap.h"

#include <QDebug>

#include <exception>

namespace kelmora::platform {

void CaptureTap::set(AudioCapture::Tap tap)
{
    AudioCapture::Tap replaced;
    {
        const std::lock_guard lock(mutex_);
        replaced = std::exchange(tap_, std::move(tap));
    }
    // `replaced` is destroyed here, on the caller's thread and outside the lock.
}

void CaptureTap::deliver(std::span<const float> samples)
{
    const std::lock_guard lock(mutex_);
    if (!tap_)
        return;
    // The capture thread has no error sink of its own: a failing tap loses this buffer only.
    try {
        tap_(samples);
    } catch (const std::exception& error) {
        qWarning("Audio tap failed: %s", error.what());
    } catch (...) {
        qWarning("Audio tap failed");
    }
}

} // namespace kelmora::platform
