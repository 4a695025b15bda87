#pragma once

#include "host/platform/audio_capture/audio_capture.h"

#include <QThread>

#include <memory>

namespace kelmora::platform {

// The default input through Qt Multimedia: a QAudioSource on a capture thread of its own, asked
// for 16 kHz mono 16-bit where the device allows it and converted otherwise. Without an input
// device (or without a sound server) there is nothing to start.
class LinuxAudioCapture final : public AudioCapture {
public:
    // Error domain of a failed open, with QAudio::Error as the code.
    static inline const QString errorDomain = QStringLiteral("QAudio.Error");
    // The code when the default device vanished before the capture thread could open it.
    static constexpr qint64 noDeviceCode = -1;

    LinuxAudioCapture();
    ~LinuxAudioCapture() override;

    bool hasInputDevice() const override;
    AudioInputFormat inputFormat() const override;
    void setTap(Tap tap) override;
    QCoro::Task<std::optional<NativeError>> start() override;
    void stop() override;
    bool isRunning() const override;

private:
    class Worker;
    struct Shared;

    std::shared_ptr<Shared> shared_;
    QThread thread_;
    Worker* worker_;
};

} // namespace kelmora::platform
