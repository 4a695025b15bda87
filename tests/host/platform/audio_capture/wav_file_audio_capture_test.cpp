/*
 * Checks the audio capture that plays WAV files in place of a microphone. The tests write small
 * files into a temporary folder, set a tap, start the capture and wait until enough buffers have
 * arrived. A mutex guards what the tap collects, because buffers are delivered while the test
 * thread waits. Each capture plays one file of the list and then silence, and later starts move on
 * through the list.
 */
#include "base/errors.h"
#include "host/platform/audio_capture/wav_file_audio_capture.h"
#include "tests/support/run_coroutine.h"
#include "tests/support/wait_until.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <vector>

namespace kelmora::platform {
namespace {

using namespace kelmora::test;

// A 16 kHz mono 16-bit file of the samples.
QByteArray monoWav(const std::vector<qint16>& samples)
{
    // Each sample takes 2 bytes, which also gives the 32000 bytes per second and the frame size of
    // 2 in the header.
    const auto dataSize = quint32(samples.size() * 2);
    QByteArray file(44, '\0');
    char* header = file.data();
    memcpy(header, "RIFF", 4);
    // The size field leaves out itself and the `RIFF` mark before it: 44 - 8 = 36 header bytes
    // plus the data.
    qToLittleEndian<quint32>(36 + dataSize, header + 4);
    memcpy(header + 8, "WAVEfmt ", 8);
    qToLittleEndian<quint32>(16, header + 16);
    qToLittleEndian<quint16>(1, header + 20);
    qToLittleEndian<quint16>(1, header + 22);
    qToLittleEndian<quint32>(16000, header + 24);
    qToLittleEndian<quint32>(32000, header + 28);
    qToLittleEndian<quint16>(2, header + 32);
    qToLittleEndian<quint16>(16, header + 34);
    memcpy(header + 36, "data", 4);
    qToLittleEndian<quint32>(dataSize, header + 40);
    for (const qint16 sample : samples) {
        char field[2];
        qToLittleEndian(sample, field);
        file.append(field, 2);
    }
    return file;
}

class WavFileAudioCaptureTest : public ::testing::Test {
protected:
    QString writeFile(const QString& name, const QByteArray& bytes) const
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    QTemporaryDir folder;
};

TEST_F(WavFileAudioCaptureTest, PlaysTheFileInBuffersThenSilenceUntilStopped)
{
    // One buffer and a half of speech-like samples.
    std::vector<qint16> samples(1536, 16384);
    // The 1536 samples fill one buffer of 1024 and leave 512 for a short second one. Each is 16384
    // / 32768 = 0.5 after scaling.
    WavFileAudioCapture capture({writeFile("speech.wav", monoWav(samples))});
    ASSERT_TRUE(capture.hasInputDevice());
    EXPECT_EQ(capture.inputFormat().sampleRate, 16000.0);

    std::mutex mutex;
    std::vector<std::vector<float>> buffers;
    capture.setTap([&](std::span<const float> delivered) {
        const std::lock_guard lock(mutex);
        buffers.emplace_back(delivered.begin(), delivered.end());
    });
    EXPECT_EQ(runCoroutine(capture.start()), std::nullopt);
    EXPECT_TRUE(capture.isRunning());
    // The third buffer is the first one after the end of the file, so three are enough to see the
    // silence.
    ASSERT_TRUE(waitUntil([&] {
        const std::lock_guard lock(mutex);
        return buffers.size() >= 3;
    }));
    capture.stop();
    EXPECT_FALSE(capture.isRunning());
    const std::lock_guard lock(mutex);
    EXPECT_EQ(buffers[0].size(), 1024u);
    EXPECT_NEAR(buffers[0][0], 0.5f, 1e-4);
    EXPECT_EQ(buffers[1].size(), 512u) << "the rest of the file";
    EXPECT_EQ(buffers[2], std::vector<float>(1024, 0.0f)) << "then silence";
}

TEST_F(WavFileAudioCaptureTest, AMissingOrBrokenFileFailsCleanly)
{
    WavFileAudioCapture missing({folder.filePath("absent.wav")});
    // A missing file shows up as a missing device, yet a start that is tried anyway must answer an
    // error too.
    EXPECT_FALSE(missing.hasInputDevice());
    const std::optional<NativeError> unreadable = runCoroutine(missing.start());
    ASSERT_TRUE(unreadable);
    EXPECT_EQ(unreadable->domain, "kelmora_wav_file");
    EXPECT_EQ(unreadable->code, WavFileAudioCapture::unreadable);

    // This file can be read but is not audio, which gets its own code.
    WavFileAudioCapture broken({writeFile("broken.wav", "RIFF but not audio")});
    const std::optional<NativeError> notAudio = runCoroutine(broken.start());
    ASSERT_TRUE(notAudio);
    EXPECT_EQ(notAudio->code, WavFileAudioCapture::notWavAudio);
    EXPECT_FALSE(broken.isRunning());
    // Stopping a capture that never ran must be harmless.
    broken.stop();
}

TEST_F(WavFileAudioCaptureTest, PlaysOneFileACaptureInTheirOrderAndRepeatsTheLast)
{
    // A name, then a conversation turn: each file is known by the level of its samples.
    WavFileAudioCapture capture({writeFile("name.wav", monoWav(std::vector<qint16>(1024, 8192))),
                                 writeFile("turn.wav", monoWav(std::vector<qint16>(1024, 16384)))});
    std::mutex mutex;
    std::optional<float> firstSample;
    capture.setTap([&](std::span<const float> delivered) {
        const std::lock_guard lock(mutex);
        // Only the first sample of a capture is kept, since the silence after the file would
        // otherwise replace its level.
        if (!firstSample)
            firstSample = delivered.front();
    });
    std::vector<float> levels;
    // Three starts for two files: the third goes past the end of the list and gets the last file
    // again.
    for (int started = 0; started < 3; ++started) {
        {
            // The value of the previous capture has to go before the next start, or the wait below
            // would end at once with the old level.
            const std::lock_guard lock(mutex);
            firstSample.reset();
        }
        ASSERT_TRUE(capture.hasInputDevice());
        ASSERT_EQ(runCoroutine(capture.start()), std::nullopt);
        ASSERT_TRUE(waitUntil([&] {
            const std::lock_guard lock(mutex);
            return firstSample.has_value();
        }));
        capture.stop();
        levels.push_back(*firstSample);
    }
    EXPECT_NEAR(levels[0], 0.25f, 1e-4) << "the first file";
    EXPECT_NEAR(levels[1], 0.5f, 1e-4) << "the second file";
    EXPECT_NEAR(levels[2], 0.5f, 1e-4) << "the last file again";
}

TEST(WavFileAudioCaptureSetting, NamesItsFilesSeparatedByColons)
{
    struct Case {
        const char* value;
        QStringList paths;
    };
    // Empty parts between, before or after colons are dropped, and spaces inside a path are kept.
    const Case cases[] = {
        {"", {}},
        {"/a/name.wav", {"/a/name.wav"}},
        {"/a/name.wav:/b/turn one.wav", {"/a/name.wav", "/b/turn one.wav"}},
        {":/a/name.wav::", {"/a/name.wav"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(WavFileAudioCapture::pathsOfSetting(QString::fromUtf8(c.value)), c.paths);
    }
    // An empty setting gives an empty list, but a capture cannot be built from one because it
    // needs at least one file to play.
    EXPECT_THROW(WavFileAudioCapture({}), ArgumentError);
}

} // namespace
} // namespace kelmora::platform
