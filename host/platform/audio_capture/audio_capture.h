#pragma once

#include "host/platform/audio_capture/native_error.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <span>

namespace kelmora::platform {

// The format of the default input device as it reports it.
struct AudioInputFormat {
    double sampleRate = 0;
    int channelCount = 0;
};

// The default audio input. Whatever the device's own format, captured audio reaches the tap as
// mono float samples at `sampleRate`, in buffers of about `bufferFrames` frames.
class AudioCapture {
public:
    static constexpr int sampleRate = 16000;
    static constexpr int bufferFrames = 1024;

    // Gets each captured buffer on the capture thread; the samples are valid during the call.
    using Tap = std::function<void(std::span<const float> samples)>;

    virtual ~AudioCapture() = default;

    // Whether a default input device exists now.
    virtual bool hasInputDevice() const = 0;
    virtual AudioInputFormat inputFormat() const = 0;

    // Sets the tap (an empty one removes it). Returns only once a call of the previous tap that
    // is running has ended, so that nothing the old tap uses is touched after this.
    virtual void setTap(Tap tap) = 0;

    // Opens the default input and starts delivering buffers; none when capture runs, else the
    // engine's failure. Never blocks the UI thread.
    virtual QCoro::Task<std::optional<NativeError>> start() = 0;
    // Stops delivering at once; the device is closed off the UI thread. Harmless when stopped.
    virtual void stop() = 0;
    // Whether buffers are being delivered: false after stop() and once the device is gone.
    virtual bool isRunning() const = 0;
};

} // namespace kelmora::platform
