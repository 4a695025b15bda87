/*
 * Runs a Qt audio source on a thread of its own. Requests to open and close the device are queued
 * to a worker there, which converts what it reads, collects it into buffers of fixed size and
 * hands them to the tap. The caller's side and the worker share the tap and a running flag; the
 * flag gates delivery, so clearing it holds buffers back even before the device is closed.
 */
#include "host/platform/audio_capture/linux_audio_capture.h"

#include "base/shared_completion.h"
#include "host/platform/audio_capture/capture_format_converter.h"
#include "host/platform/audio_capture/capture_tap.h"

#include <QAudioDevice>
#include <QAudioSource>
#include <QCoreApplication>
#include <QMediaDevices>

#include <atomic>
#include <vector>

namespace kelmora::platform {

// Owned jointly by the capture object and the worker, so it lasts until both have let go of it.
struct LinuxAudioCapture::Shared {
    CaptureTap tap;
    std::atomic<bool> running = false;
};

// Lives on the capture thread: owns the audio source and cuts what it reads into buffers.
class LinuxAudioCapture::Worker final : public QObject {
public:
    explicit Worker(std::shared_ptr<Shared> shared)
        : shared_(std::move(shared))
    {
    }

    std::optional<NativeError> open(const QAudioDevice& device)
    {
        // A start while a source is open replaces it and drops its leftover samples.
        close();
        if (device.isNull())
            return NativeError{.domain = errorDomain, .code = noDeviceCode};
        QAudioFormat wanted;
        wanted.setSampleRate(AudioCapture::sampleRate);
        wanted.setChannelCount(1);
        wanted.setSampleFormat(QAudioFormat::Int16);
        const QAudioFormat format = device.isFormatSupported(wanted) ? wanted : device.preferredFormat();
        source_ = new QAudioSource(device, format, this);
        input_ = source_->start();
        if (!input_ || source_->error() != QAudio::NoError) {
            // The error is read before close(), which deletes the source.
            const NativeError failure{.domain = errorDomain, .code = qint64(source_->error())};
            close();
            return failure;
        }
        converter_.emplace(format);
        connect(input_, &QIODevice::readyRead, this, [this] { readAvailable(); });
        connect(source_, &QAudioSource::stateChanged, this, [this](QAudio::State state) {
            // The device went away or failed: nothing more arrives.
            if (state == QAudio::StoppedState && source_ && source_->error() != QAudio::NoError)
                shared_->running = false;
        });
        shared_->running = true;
        return std::nullopt;
    }

    void close()
    {
        if (source_) {
            // Disconnected first, so that stopping the source does not call the handlers of a
            // worker in the middle of closing.
            source_->disconnect(this);
            source_->stop();
            delete source_;
        }
        source_ = nullptr;
        input_ = nullptr;
        converter_.reset();
        pending_.clear();
        shared_->running = false;
    }

private:
    void readAvailable()
    {
        if (!input_ || !converter_)
            return;
        const std::vector<float> converted = converter_->convert(input_->readAll());
        pending_.insert(pending_.end(), converted.begin(), converted.end());
        size_t used = 0;
        // Only full buffers go out: of 2500 pending samples, two buffers of 1024 are delivered and
        // 452 wait for the next read.
        while (pending_.size() - used >= size_t(AudioCapture::bufferFrames)) {
            // Checked for each buffer, so a stop() from the other thread takes effect between two;
            // full buffers left over are then dropped.
            if (shared_->running)
                shared_->tap.deliver(
                    std::span<const float>(pending_.data() + used, size_t(AudioCapture::bufferFrames)));
            used += size_t(AudioCapture::bufferFrames);
        }
        pending_.erase(pending_.begin(), pending_.begin() + qsizetype(used));
    }

    std::shared_ptr<Shared> shared_;
    QAudioSource* source_ = nullptr;
    QIODevice* input_ = nullptr;
    std::optional<CaptureFormatConverter> converter_;
    std::vector<float> pending_;
};

LinuxAudioCapture::LinuxAudioCapture()
    : shared_(std::make_shared<Shared>())
    , worker_(new Worker(shared_))
{
    thread_.setObjectName(QStringLiteral("kelmora.audio-capture"));
    worker_->moveToThread(&thread_);
    // The worker has no parent, since an object with one cannot change threads, so the end of the
    // thread has to delete it.
    QObject::connect(&thread_, &QThread::finished, worker_, &QObject::deleteLater);
    thread_.start();
}

// Must not run on the capture thread, where the blocking call would wait for itself.
LinuxAudioCapture::~LinuxAudioCapture()
{
    shared_->running = false;
    // The source must be closed on its own thread, before that thread ends.
    QMetaObject::invokeMethod(
        worker_, [worker = worker_] { worker->close(); }, Qt::BlockingQueuedConnection);
    thread_.quit();
    // A QThread must have finished before it is destroyed.
    thread_.wait();
}

bool LinuxAudioCapture::hasInputDevice() const
{
    return !QMediaDevices::defaultAudioInput().isNull();
}

AudioInputFormat LinuxAudioCapture::inputFormat() const
{
    // Without a device the format is a default one, with a rate of 0 and no channels.
    const QAudioFormat format = QMediaDevices::defaultAudioInput().preferredFormat();
    return AudioInputFormat{.sampleRate = double(format.sampleRate()), .channelCount = format.channelCount()};
}

void LinuxAudioCapture::setTap(Tap tap)
{
    // Not to be called from inside the tap, because delivery holds the lock that this takes.
    shared_->tap.set(std::move(tap));
}

QCoro::Task<std::optional<NativeError>> LinuxAudioCapture::start()
{
    SharedCompletion<std::optional<NativeError>> opened;
    // The lambda holds its own copies of the device and the completion, and the result is posted
    // to the application object so that the completion is fulfilled on the main thread.
    auto open = [worker = worker_, device = QMediaDevices::defaultAudioInput(), opened] {
        const std::optional<NativeError> failure = worker->open(device);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [opened, failure]() mutable { opened.complete(failure); },
            Qt::QueuedConnection);
    };
    QMetaObject::invokeMethod(worker_, std::move(open), Qt::QueuedConnection);
    co_return co_await opened;
}

void LinuxAudioCapture::stop()
{
    // Cleared ahead of the queued close(), so that delivery need not wait for the worker to reach
    // it.
    shared_->running = false;
    QMetaObject::invokeMethod(
        worker_, [worker = worker_] { worker->close(); }, Qt::QueuedConnection);
}

bool LinuxAudioCapture::isRunning() const
{
    return shared_->running;
}

} // namespace kelmora::platform
