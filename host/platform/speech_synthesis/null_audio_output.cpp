/*
 * Turns the time since start() into a played count, so callers see progress without a device.
 */
#include "host/platform/speech_synthesis/null_audio_output.h"

#include <algorithm>

namespace kelmora::platform {

void NullAudioOutput::start(int sampleRate)
{
    sampleRate_ = sampleRate;
    written_ = 0;
    sinceStart_.start();
}

void NullAudioOutput::write(const std::vector<std::int16_t>& samples)
{
    written_ += std::int64_t(samples.size());
}

std::int64_t NullAudioOutput::playedSamples() const
{
    if (!sinceStart_.isValid())
        return 0;
    // At 22050 Hz, 2 s give 44100 samples, capped at what was written.
    return std::min<std::int64_t>(written_, sinceStart_.nsecsElapsed() * sampleRate_ / 1'000'000'000);
}

void NullAudioOutput::stop()
{
    sinceStart_.invalidate();
}

} // namespace kelmora::platform
