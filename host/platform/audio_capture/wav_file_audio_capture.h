#pragma once

#include "host/platform/audio_capture/audio_capture.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace kelmora::platform {

// A capture source that plays WAV files at real-time pace in place of a microphone, so that the
// whole speech path runs without sound hardware: each start takes the next file of its list (the
// last one repeats), reads it afresh and delivers it from its beginning, then silence until stop.
// Chosen by the environment setting `environmentVariable` (the files' paths, separated by ':').
class WavFileAudioCapture final : public AudioCapture {
public:
    static inline const char* const environmentVariable = "KELMORA_AUDIO_INPUT_FILE";
    static inline const QString errorDomain = QStringLiteral("kelmora_wav_file");
    enum ErrorCode : qint64 { unreadable = 1, notWavAudio = 2 };

    // The paths of the setting's value; none when it names no file.
    static QStringList pathsOfSetting(const QString& value);

    // At least one path.
    explicit WavFileAudioCapture(QStringList paths);
    ~WavFileAudioCapture() override;

    // The file of the next start exists.
    bool hasInputDevice() const override;
    // The format it delivers: 16 kHz mono.
    AudioInputFormat inputFormat() const override;
    void setTap(Tap tap) override;
    QCoro::Task<std::optional<NativeError>> start() override;
    void stop() override;
    bool isRunning() const override;

private:
    struct Playback;

    const QString& nextPath() const;

    const QStringList paths_;
    qsizetype started_ = 0;
    std::unique_ptr<Playback> playback_;
};

} // namespace kelmora::platform
