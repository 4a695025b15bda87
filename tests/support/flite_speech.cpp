/*
 * Produces real speech samples for tests by running the flite program and converting its WAV
 * output. A missing program, a failed run or an unreadable file gives an empty result, so a test
 * can tell that speech is unavailable.
 */
#include "tests/support/flite_speech.h"

#include "host/platform/audio_capture/capture_format_converter.h"
#include "host/platform/audio_capture/pcm16.h"
#include "host/platform/audio_capture/wav_audio.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace kelmora::test {

bool writeSpokenByFlite(const QString& sentence, const QString& wavPath)
{
    const QString flite = QStandardPaths::findExecutable(QStringLiteral("flite"));
    if (flite.isEmpty())
        return false;
    QProcess process;
    // The arguments go to the program as a list without a shell, so spaces and quotes in the
    // sentence need no escaping.
    process.start(flite,
                  {QStringLiteral("-voice"), QStringLiteral("slt"), QStringLiteral("-t"), sentence,
                   QStringLiteral("-o"), wavPath});
    // Waits at most 60 seconds. A program that cannot start, runs too long, crashes or exits with
    // a nonzero code counts as a failure.
    return process.waitForFinished(60'000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

std::optional<std::vector<qint16>> spokenByFlite(const QString& sentence)
{
    // The folder and the WAV file in it are deleted on return, so the samples are read into memory
    // before that.
    const QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("sentence.wav"));
    if (!folder.isValid() || !writeSpokenByFlite(sentence, path))
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const std::optional<platform::WavAudio> audio = platform::readWavAudio(file.readAll());
    if (!audio)
        return std::nullopt;
    return platform::toPcm16(platform::CaptureFormatConverter(audio->format).convert(audio->samples));
}

} // namespace kelmora::test
