#pragma once

#include <QAudioFormat>
#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace kelmora::platform {

// The samples of a RIFF WAVE file: unsigned 8-bit, signed 16- or 32-bit integer or 32-bit
// float PCM, any channel count and sample rate (also in the extensible header form).
struct WavAudio {
    QAudioFormat format{};
    QByteArray samples{};
};

// None when the bytes are not such a file (no RIFF/WAVE header, no format or data chunk, an
// unsupported encoding, a data chunk cut short keeps what is there).
std::optional<WavAudio> readWavAudio(QByteArrayView bytes);

} // namespace kelmora::platform
