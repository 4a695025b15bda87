#pragma once

#include "host/platform/speech_synthesis/audio_output.h"

#include <QElapsedTimer>

namespace kelmora::platform {

// Plays nothing, but takes samples at the pace a device would.
class NullAudioOutput final : public AudioOutput {
public:
    void start(int sampleRate) override;
    void write(const std::vector<std::int16_t>& samples) override;
    void pump() override { }
    std::int64_t playedSamples() const override;
    void stop() override;

private:
    int sampleRate_ = 0;
    std::int64_t written_ = 0;
    QElapsedTimer sinceStart_;
};

} // namespace kelmora::platform
