#pragma once

#include <QAudioFormat>
#include <QByteArray>
#include <QByteArrayView>

#include <vector>

namespace kelmora::platform {

// Turns a stream of interleaved audio in any channel count, sample rate and sample format into
// the capture format: mono (the mean of the channels) float samples at 16 kHz, resampled by
// linear interpolation. Keeps a partial frame and the interpolation position from one call to
// the next, so the stream may arrive in pieces of any size.
class CaptureFormatConverter {
public:
    explicit CaptureFormatConverter(QAudioFormat source);

    std::vector<float> convert(QByteArrayView bytes);

private:
    std::vector<float> monoSamples(QByteArrayView bytes);

    QAudioFormat source_;
    double step_;
    QByteArray partialFrame_;
    // The next output's place, counted in input samples from the first of the next piece; the
    // last sample of the previous piece is at -1.
    double position_ = 0;
    float previous_ = 0;
};

} // namespace kelmora::platform
