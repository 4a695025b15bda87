/*
 * Feeds an audio sink by pushing: write() appends bytes to a queue, and pump() moves over as many
 * as the sink has room for, leaving the rest to later pump() calls. start() has to come before
 * write(), since it begins with stop(), which empties the queue and resets the count. The factory
 * looks up the default device for each output it makes and falls back to the silent one when there
 * is none.
 */
#include "host/platform/speech_synthesis/qt_audio_output.h"

#include "host/platform/speech_synthesis/null_audio_output.h"

#include <QAudioFormat>
#include <QMediaDevices>

#include <algorithm>

namespace kelmora::platform {

QtAudioOutput::QtAudioOutput(QAudioDevice device)
    : device_(std::move(device))
{
}

QtAudioOutput::~QtAudioOutput()
{
    stop();
}

void QtAudioOutput::start(int sampleRate)
{
    stop();
    sampleRate_ = sampleRate;
    QAudioFormat format;
    format.setSampleRate(sampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    sink_ = std::make_unique<QAudioSink>(device_, format);
    feed_ = sink_->start();
}

void QtAudioOutput::write(const std::vector<std::int16_t>& samples)
{
    queued_.append(reinterpret_cast<const char*>(samples.data()), qsizetype(samples.size() * sizeof(std::int16_t)));
    pump();
}

void QtAudioOutput::pump()
{
    if (!sink_ || !feed_ || queued_.isEmpty())
        return;
    const qsizetype room = std::min<qsizetype>(sink_->bytesFree(), queued_.size());
    if (room <= 0)
        return;
    const qint64 taken = feed_->write(queued_.constData(), room);
    // The sink may take less than offered, or report an error as -1; what it did not take stays
    // queued. 4096 bytes taken count as 2048 samples.
    if (taken > 0) {
        queued_.remove(0, qsizetype(taken));
        written_ += taken / qint64(sizeof(std::int16_t));
    }
}

std::int64_t QtAudioOutput::playedSamples() const
{
    if (!sink_)
        return 0;
    // A device that failed plays nothing more: count what it was given as played, so the
    // utterance still ends.
    if (sink_->error() != QAudio::NoError)
        return written_ + std::int64_t(queued_.size()) / std::int64_t(sizeof(std::int16_t));
    // 500000 microseconds at 22050 Hz are 11025 samples, capped at what the sink has taken.
    return std::min<std::int64_t>(written_, sink_->processedUSecs() * sampleRate_ / 1'000'000);
}

void QtAudioOutput::stop()
{
    // Discards audio the sink still buffers, so that a stop is heard at once.
    if (sink_)
        sink_->reset();
    sink_.reset();
    feed_.clear();
    queued_.clear();
    written_ = 0;
}

AudioOutputFactory defaultAudioOutputFactory()
{
    return []() -> std::unique_ptr<AudioOutput> {
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull())
            return std::make_unique<NullAudioOutput>();
        return std::make_unique<QtAudioOutput>(device);
    };
}

} // namespace kelmora::platform
