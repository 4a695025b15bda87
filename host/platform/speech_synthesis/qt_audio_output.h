#pragma once

#include "host/platform/speech_synthesis/audio_output.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QByteArray>
#include <QPointer>

#include <memory>

namespace kelmora::platform {

// Plays through a Qt Multimedia audio sink, fed from a queue as the device takes data.
class QtAudioOutput final : public AudioOutput {
public:
    explicit QtAudioOutput(QAudioDevice device);
    ~QtAudioOutput() override;

    void start(int sampleRate) override;
    void write(const std::vector<std::int16_t>& samples) override;
    void pump() override;
    std::int64_t playedSamples() const override;
    void stop() override;

private:
    QAudioDevice device_;
    std::unique_ptr<QAudioSink> sink_;
    QPointer<QIODevice> feed_;
    QByteArray queued_;
    int sampleRate_ = 0;
    std::int64_t written_ = 0;
};

} // namespace kelmora::platform
