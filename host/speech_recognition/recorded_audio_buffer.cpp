/*
 * Collects copied chunks of samples under a mutex with a running count, and hands readers shared
 * pointers instead of samples.
 */
#include "host/speech_recognition/recorded_audio_buffer.h"

namespace kelmora::host {

void RecordedAudioBuffer::append(std::span<const qint16> samples)
{
    if (samples.empty())
        return;
    auto copy = std::make_shared<const std::vector<qint16>>(samples.begin(), samples.end());
    const std::lock_guard lock(mutex_);
    // A chunk is kept whole or not at all: with 9,599,000 samples held, one of 1,600 is dropped,
    // while a later one of 1,000 still fits.
    if (sampleCount_ + qsizetype(samples.size()) > maximumSamples)
        return;
    sampleCount_ += qsizetype(samples.size());
    buffers_.push_back(std::move(copy));
}

std::vector<RecordedAudioBuffer::Buffer> RecordedAudioBuffer::buffers() const
{
    const std::lock_guard lock(mutex_);
    return buffers_;
}

void RecordedAudioBuffer::clear()
{
    // Declared before the lock, so it is destroyed after the unlock and the buffers are freed
    // without holding up append().
    std::vector<Buffer> dropped;
    const std::lock_guard lock(mutex_);
    dropped.swap(buffers_);
    sampleCount_ = 0;
}

bool RecordedAudioBuffer::isEmpty() const
{
    const std::lock_guard lock(mutex_);
    return buffers_.empty();
}

} // namespace kelmora::host
