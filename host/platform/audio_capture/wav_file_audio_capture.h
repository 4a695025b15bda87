#pragma once

#include "host/platform/audio_capture/audio_capture.h"

#include <QString>

#include <memory>

namespace kelmora::platform {

// A capture source that plays a WAV file at real-time pace in place of a microphone, so that
// the whole speech path runs without sound hardware: each start reads the file afresh and
// delivers it from its beginning, then silence until stop. Chosen by the environment setting
// `environmentVariable` (the file's path).
class WavFileAudioCapture final : public AudioCapture {
public:
    static inline const char* const environmentVariable = "KELMORA_AUDIO_INPUT_FILE";
    static inline const QString errorDomain = QStringLiteral("kelmora_wav_file");
    enum ErrorCode : qint64 { unreadable = 1, notWavAudio = 2 };

    explicit WavFileAudioCapture(QString path);
    ~WavFileAudioCapture() override;

    // The file exists.
    bool hasInputDevice() const override;
    // The format it delivers: 16 kHz mono.
    AudioInputFormat inputFormat() const override;
    void setTap(Tap tap) override;
    QCoro::Task<std::optional<NativeError>> start() override;
    void stop() override;
    bool isRunning() const override;

private:
    struct Playback;

    const QString path_;
    std::unique_ptr<Playback> playback_;
};

} // namespace kelmora::platform
