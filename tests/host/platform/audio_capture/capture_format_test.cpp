/*
 * Checks how captured audio becomes 16 kHz mono float samples, and how WAV files are read into a
 * format and raw sample bytes. The converter tests feed it bytes made from known samples and
 * compare the output with values worked out by hand. The WAV tests build complete files in memory,
 * with fields that can be set to values the reader must refuse. Multi-byte fields are written in
 * little-endian order, as the WAV format requires.
 */
#include "host/platform/audio_capture/capture_format_converter.h"
#include "host/platform/audio_capture/wav_audio.h"
#include "tests/support/qt_printers.h"

#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace kelmora::platform {
namespace {

QAudioFormat formatOf(int sampleRate, int channels, QAudioFormat::SampleFormat sampleFormat)
{
    QAudioFormat format;
    format.setSampleRate(sampleRate);
    format.setChannelCount(channels);
    format.setSampleFormat(sampleFormat);
    return format;
}

QByteArray int16Bytes(const std::vector<qint16>& samples)
{
    // The bytes may start uninitialized because the loop writes both bytes of each sample.
    QByteArray bytes(qsizetype(samples.size() * 2), Qt::Uninitialized);
    for (size_t index = 0; index < samples.size(); ++index)
        qToLittleEndian(samples[index], bytes.data() + index * 2);
    return bytes;
}

void append16(QByteArray& bytes, quint16 value)
{
    char field[2];
    qToLittleEndian(value, field);
    bytes.append(field, 2);
}

void append32(QByteArray& bytes, quint32 value)
{
    char field[4];
    qToLittleEndian(value, field);
    bytes.append(field, 4);
}

// A RIFF WAVE file with one format chunk (`encoding`, optionally in the extensible form) and
// the data.
QByteArray wavFile(quint16 encoding, quint16 channels, quint32 rate, quint16 bits, const QByteArray& data,
                   bool extensible = false)
{
    QByteArray format;
    // 0xFFFE marks the extensible form, in which the real encoding moves to the start of the
    // subformat field further down.
    append16(format, extensible ? 0xFFFE : encoding);
    append16(format, channels);
    append32(format, rate);
    append32(format, rate * channels * bits / 8);
    append16(format, quint16(channels * bits / 8));
    append16(format, bits);
    if (extensible) {
        // The extension has 22 bytes: 2 for the valid bits, 4 for the channel mask, 2 for the
        // encoding and 14 for the rest of the subformat, left at zero here.
        append16(format, 22);
        append16(format, bits);
        append32(format, 0);
        append16(format, encoding);
        format.append(14, '\0');
    }
    QByteArray file = "RIFF";
    append32(file, quint32(4 + 8 + format.size() + 8 + data.size()));
    file += "WAVE";
    // An unrelated chunk of odd length stands before the format, so a reader has to step over
    // chunks by their size and their padding instead of relying on fixed offsets.
    file += "LIST";
    append32(file, 3);
    file += "abc";
    file += '\0'; // the padding of an odd chunk
    file += "fmt ";
    append32(file, quint32(format.size()));
    file += format;
    file += "data";
    append32(file, quint32(data.size()));
    file += data;
    return file;
}

TEST(CaptureFormatConverter, PassesSixteenKilohertzMonoThrough)
{
    CaptureFormatConverter converter(formatOf(16000, 1, QAudioFormat::Int16));
    const std::vector<float> converted = converter.convert(int16Bytes({0, 16384, -32768, 32767}));
    // Samples are scaled by 1/32768: 16384 becomes 0.5 and -32768 becomes -1.
    ASSERT_EQ(converted.size(), 4u);
    EXPECT_NEAR(converted[1], 0.5f, 1e-4);
    EXPECT_NEAR(converted[2], -1.0f, 1e-4);
}

TEST(CaptureFormatConverter, MixesChannelsAndResamplesWhateverSizeThePiecesHave)
{
    // A 48 kHz stereo ramp whose channels differ by a constant.
    std::vector<qint16> interleaved;
    for (int frame = 0; frame < 4800; ++frame) {
        interleaved.push_back(qint16(frame));
        interleaved.push_back(qint16(frame + 100));
    }
    const QByteArray bytes = int16Bytes(interleaved);
    const QAudioFormat stereo = formatOf(48000, 2, QAudioFormat::Int16);
    const std::vector<float> whole = CaptureFormatConverter(stereo).convert(bytes);
    // 4800 frames at 48 kHz last a tenth of a second, which is 1600 samples at 16 kHz. Output 10
    // comes from input frame 30, whose channels 30 and 130 average to 80.
    ASSERT_EQ(whole.size(), 1600u);
    EXPECT_NEAR(whole[10] * 32768.0f, 30 + 50, 1e-2) << "every third input frame, channels averaged";

    // One converter takes all the pieces, since it must carry the unfinished frame and the
    // resampling position from one call to the next. Pieces of 1001 bytes end inside the 4-byte
    // frames and even inside samples.
    CaptureFormatConverter pieces(stereo);
    std::vector<float> joined;
    for (qsizetype offset = 0; offset < bytes.size(); offset += 1001) {
        const std::vector<float> part
            = pieces.convert(QByteArrayView(bytes).sliced(offset, std::min<qsizetype>(1001, bytes.size() - offset)));
        joined.insert(joined.end(), part.begin(), part.end());
    }
    ASSERT_EQ(joined.size(), whole.size()) << "odd pieces split frames and samples";
    for (size_t index = 0; index < whole.size(); ++index)
        ASSERT_FLOAT_EQ(joined[index], whole[index]) << index;
}

TEST(CaptureFormatConverter, InterpolatesBetweenSamplesWhenTheRateIsNoMultiple)
{
    std::vector<float> ramp(441);
    for (size_t index = 0; index < ramp.size(); ++index)
        ramp[index] = float(index) / 1000.0f;
    const QByteArray bytes(reinterpret_cast<const char*>(ramp.data()), qsizetype(ramp.size() * sizeof(float)));
    const std::vector<float> converted = CaptureFormatConverter(formatOf(44100, 1, QAudioFormat::Float)).convert(bytes);
    // 441 samples at 44.1 kHz last 10 ms, or 160 samples at 16 kHz. Each output step covers 44100
    // / 16000 = 2.75625 input samples, and on a straight ramp linear interpolation gives exactly
    // the value at that position.
    ASSERT_EQ(converted.size(), 160u);
    for (size_t index = 0; index < converted.size(); ++index)
        ASSERT_NEAR(converted[index], float(index) * 2.75625f / 1000.0f, 1e-6) << index;
}

TEST(WavAudio, ReadsTheSupportedEncodingsInBothHeaderForms)
{
    // The same 8 bytes serve all rows: they are two stereo frames at 16 bits, four at 8 bits and
    // one at 32 bits, so no row ends in a partial frame. The reader hands them back unconverted.
    const QByteArray data = int16Bytes({1, 2, 3, 4});
    const struct {
        quint16 encoding;
        quint16 bits;
        bool extensible;
        QAudioFormat::SampleFormat sampleFormat;
    } table[] = {
        {1, 16, false, QAudioFormat::Int16}, {1, 8, false, QAudioFormat::UInt8}, {1, 32, true, QAudioFormat::Int32},
        {3, 32, false, QAudioFormat::Float}, {3, 32, true, QAudioFormat::Float},
    };
    for (const auto& row : table) {
        const std::optional<WavAudio> audio
            = readWavAudio(wavFile(row.encoding, 2, 22050, row.bits, data, row.extensible));
        ASSERT_TRUE(audio) << row.encoding << "/" << row.bits;
        EXPECT_EQ(audio->format, formatOf(22050, 2, row.sampleFormat));
        EXPECT_EQ(audio->samples, data);
    }
}

TEST(WavAudio, RefusesWhatItCannotPlayAndKeepsWholeFramesOfACutFile)
{
    const QByteArray data = int16Bytes({1, 2, 3, 4});
    EXPECT_FALSE(readWavAudio(wavFile(1, 1, 16000, 24, data)));
    EXPECT_FALSE(readWavAudio(wavFile(2, 1, 16000, 16, data))) << "ADPCM";
    EXPECT_FALSE(readWavAudio(wavFile(1, 0, 16000, 16, data)));
    EXPECT_FALSE(readWavAudio(wavFile(1, 1, 0, 16, data)));
    // The explicit length keeps the zero bytes in the array; without it the text would end at the
    // first one. What remains is a header without any chunks.
    EXPECT_FALSE(readWavAudio(QByteArray("RIFF\0\0\0\0WAVE", 12)));
    EXPECT_FALSE(readWavAudio(QByteArray("not audio at all")));
    EXPECT_FALSE(readWavAudio(QByteArray()));

    // The data chunk still announces 8 bytes but only 5 are left. Stereo frames at 16 bits take 4
    // bytes, so one whole frame is kept.
    const QByteArray cut = wavFile(1, 2, 16000, 16, data).chopped(3);
    const std::optional<WavAudio> audio = readWavAudio(cut);
    ASSERT_TRUE(audio);
    EXPECT_EQ(audio->samples, data.first(4)) << "the cut-off frame is left out";
}

} // namespace
} // namespace kelmora::platform
