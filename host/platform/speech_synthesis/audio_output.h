#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace kelmora::platform {

// Where rendered speech is played: mono signed 16-bit samples, consumed at real-time pace.
// UI thread only.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;

    virtual void start(int sampleRate) = 0;
    // Queues samples after those written before.
    virtual void write(const std::vector<std::int16_t>& samples) = 0;
    // Hands queued samples on as the device takes them; called often while playing.
    virtual void pump() = 0;
    // Samples consumed so far.
    virtual std::int64_t playedSamples() const = 0;
    virtual void stop() = 0;
};

using AudioOutputFactory = std::function<std::unique_ptr<AudioOutput>()>;

// The system's default output device, or a silent output consuming samples at the same pace
// where there is none (servers, test machines), so that every utterance still ends.
AudioOutputFactory defaultAudioOutputFactory();

} // namespace kelmora::platform
