#include "host/platform/audio_capture/wav_audio.h"

#include <QtEndian>

namespace kelmora::platform {

namespace {

constexpr quint16 pcmEncoding = 1;
constexpr quint16 floatEncoding = 3;
constexpr quint16 extensibleEncoding = 0xFFFE;
constexpr quint32 highestSampleRate = 768000;

quint16 read16(QByteArrayView bytes, qsizetype offset)
{
    return qFromLittleEndian<quint16>(bytes.constData() + offset);
}

quint32 read32(QByteArrayView bytes, qsizetype offset)
{
    return qFromLittleEndian<quint32>(bytes.constData() + offset);
}

std::optional<QAudioFormat::SampleFormat> sampleFormatOf(quint16 encoding, quint16 bitsPerSample)
{
    if (encoding == pcmEncoding && bitsPerSample == 8)
        return QAudioFormat::UInt8;
    if (encoding == pcmEncoding && bitsPerSample == 16)
        return QAudioFormat::Int16;
    if (encoding == pcmEncoding && bitsPerSample == 32)
        return QAudioFormat::Int32;
    if (encoding == floatEncoding && bitsPerSample == 32)
        return QAudioFormat::Float;
    return std::nullopt;
}

} // namespace

std::optional<WavAudio> readWavAudio(QByteArrayView bytes)
{
    if (bytes.size() < 12 || bytes.first(4) != "RIFF" || bytes.sliced(8, 4) != "WAVE")
        return std::nullopt;
    std::optional<QAudioFormat> format;
    qsizetype offset = 12;
    while (offset + 8 <= bytes.size()) {
        const QByteArrayView id = bytes.sliced(offset, 4);
        const qsizetype size = read32(bytes, offset + 4);
        const qsizetype body = offset + 8;
        const qsizetype available = std::min(size, bytes.size() - body);
        if (id == "fmt " && available >= 16) {
            quint16 encoding = read16(bytes, body);
            const quint16 channels = read16(bytes, body + 2);
            const quint32 rate = read32(bytes, body + 4);
            const quint16 bits = read16(bytes, body + 14);
            // The extensible form names the encoding in the first two bytes of its sub-format.
            if (encoding == extensibleEncoding && available >= 26)
                encoding = read16(bytes, body + 24);
            const std::optional<QAudioFormat::SampleFormat> sampleFormat = sampleFormatOf(encoding, bits);
            if (!sampleFormat || channels == 0 || rate == 0 || rate > highestSampleRate)
                return std::nullopt;
            format.emplace();
            format->setSampleFormat(*sampleFormat);
            format->setChannelCount(channels);
            format->setSampleRate(int(rate));
        } else if (id == "data") {
            if (!format)
                return std::nullopt;
            const qsizetype whole = available - available % format->bytesPerFrame();
            return WavAudio{.format = *format, .samples = bytes.sliced(body, whole).toByteArray()};
        }
        offset = body + size + (size % 2); // chunks are padded to an even length
    }
    return std::nullopt;
}

} // namespace kelmora::platform
