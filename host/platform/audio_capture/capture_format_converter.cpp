/*
 * Works in two stages: bytes are cut into whole frames and averaged to mono, then the mono samples
 * are read at positions `step_` apart. State carries over between calls, so one converter serves
 * one stream, with its pieces in order.
 */
#include "host/platform/audio_capture/capture_format_converter.h"

#include "host/platform/audio_capture/audio_capture.h"

#include <cmath>

namespace kelmora::platform {

CaptureFormatConverter::CaptureFormatConverter(QAudioFormat source)
    : source_(std::move(source))
    , step_(double(source_.sampleRate()) / AudioCapture::sampleRate)
{
}

std::vector<float> CaptureFormatConverter::monoSamples(QByteArrayView bytes)
{
    const int frameBytes = source_.bytesPerFrame();
    const int sampleBytes = source_.bytesPerSample();
    const int channels = source_.channelCount();
    QByteArray data = partialFrame_ + bytes.toByteArray();
    const qsizetype frames = frameBytes > 0 ? data.size() / frameBytes : 0;
    // With 4-byte frames, 10 bytes give 2 frames and leave 2 bytes, which go in front of the next
    // piece.
    partialFrame_ = data.mid(frames * frameBytes);
    std::vector<float> mono(static_cast<size_t>(frames));
    for (qsizetype frame = 0; frame < frames; ++frame) {
        const char* first = data.constData() + frame * frameBytes;
        float sum = 0;
        for (int channel = 0; channel < channels; ++channel)
            sum += source_.normalizedSampleValue(first + channel * sampleBytes);
        mono[size_t(frame)] = sum / float(channels);
    }
    return mono;
}

std::vector<float> CaptureFormatConverter::convert(QByteArrayView bytes)
{
    const std::vector<float> input = monoSamples(bytes);
    if (input.empty() || step_ <= 0)
        return {};
    const auto sampleAt = [&](qsizetype index) { return index < 0 ? previous_ : input[size_t(index)]; };
    const auto last = qsizetype(input.size()) - 1;
    std::vector<float> output;
    output.reserve(size_t(double(input.size()) / step_) + 1);
    // At 48 kHz `step_` is 3: five input samples yield those at 0 and 3, and the position goes
    // from 6 to 1, the second sample of the next piece.
    while (position_ <= double(last)) {
        const auto index = qsizetype(std::floor(position_));
        const float fraction = float(position_ - double(index));
        const float here = sampleAt(index);
        // A fraction above 0 means the position lies below `last`, so `index + 1` is still inside
        // the input.
        output.push_back(fraction > 0 ? here + (sampleAt(index + 1) - here) * fraction : here);
        position_ += step_;
    }
    position_ -= double(input.size());
    previous_ = input.back();
    return output;
}

} // namespace kelmora::platform
