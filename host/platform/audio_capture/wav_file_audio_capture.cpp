#include "host/platform/audio_capture/wav_file_audio_capture.h"

#include "base/errors.h"
#include "base/shared_completion.h"
#include "host/platform/audio_capture/capture_format_converter.h"
#include "host/platform/audio_capture/capture_tap.h"
#include "host/platform/audio_capture/wav_audio.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <variant>
#include <vector>

namespace kelmora::platform {

namespace {

constexpr std::chrono::microseconds bufferDuration{std::chrono::microseconds(1'000'000) * AudioCapture::bufferFrames
                                                   / AudioCapture::sampleRate};

std::variant<std::vector<float>, NativeError> readCaptureSamples(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return NativeError{.domain = WavFileAudioCapture::errorDomain, .code = WavFileAudioCapture::unreadable};
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return NativeError{.domain = WavFileAudioCapture::errorDomain, .code = WavFileAudioCapture::unreadable};
    const std::optional<WavAudio> audio = readWavAudio(bytes);
    if (!audio)
        return NativeError{.domain = WavFileAudioCapture::errorDomain, .code = WavFileAudioCapture::notWavAudio};
    return CaptureFormatConverter(audio->format).convert(audio->samples);
}

} // namespace

// One run of the file, on a thread of its own, and the tap it feeds.
struct WavFileAudioCapture::Playback {
    CaptureTap tap;
    std::atomic<bool> running = false;
    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    std::thread thread;

    void finish()
    {
        running = false;
        {
            const std::lock_guard lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        if (thread.joinable())
            thread.join();
        stopping = false;
    }

    // Delivers the samples one buffer per buffer duration, then silence, until stopped.
    void play(const std::vector<float>& samples)
    {
        const std::vector<float> silence(size_t(AudioCapture::bufferFrames), 0.0f);
        auto due = std::chrono::steady_clock::now();
        for (size_t offset = 0;; offset += size_t(AudioCapture::bufferFrames)) {
            due += bufferDuration;
            {
                std::unique_lock lock(mutex);
                if (wake.wait_until(lock, due, [this] { return stopping; }))
                    return;
            }
            if (offset < samples.size()) {
                const size_t count = std::min(samples.size() - offset, size_t(AudioCapture::bufferFrames));
                tap.deliver(std::span<const float>(samples.data() + offset, count));
            } else {
                tap.deliver(silence);
            }
        }
    }
};

QStringList WavFileAudioCapture::pathsOfSetting(const QString& value)
{
    return value.split(u':', Qt::SkipEmptyParts);
}

WavFileAudioCapture::WavFileAudioCapture(QStringList paths)
    : paths_(std::move(paths))
    , playback_(std::make_unique<Playback>())
{
    if (paths_.isEmpty())
        throw ArgumentError(QStringLiteral("paths"), QStringLiteral("must name at least one WAV file"));
}

WavFileAudioCapture::~WavFileAudioCapture()
{
    playback_->finish();
}

const QString& WavFileAudioCapture::nextPath() const
{
    return paths_.at(std::min(started_, paths_.size() - 1));
}

bool WavFileAudioCapture::hasInputDevice() const
{
    return QFileInfo(nextPath()).isFile();
}

AudioInputFormat WavFileAudioCapture::inputFormat() const
{
    return AudioInputFormat{.sampleRate = double(sampleRate), .channelCount = 1};
}

void WavFileAudioCapture::setTap(Tap tap)
{
    playback_->tap.set(std::move(tap));
}

QCoro::Task<std::optional<NativeError>> WavFileAudioCapture::start()
{
    playback_->finish();
    const QString path = nextPath();
    ++started_;
    SharedCompletion<std::optional<NativeError>> opened;
    // The file is read on the playback thread, which then plays it.
    auto run = [playback = playback_.get(), path, opened] {
        const std::variant<std::vector<float>, NativeError> read = readCaptureSamples(path);
        const NativeError* failure = std::get_if<NativeError>(&read);
        playback->running = failure == nullptr;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [opened, result = failure ? std::optional<NativeError>(*failure) : std::nullopt]() mutable {
                opened.complete(result);
            },
            Qt::QueuedConnection);
        if (!failure)
            playback->play(std::get<std::vector<float>>(read));
    };
    playback_->thread = std::thread(std::move(run));
    co_return co_await opened;
}

void WavFileAudioCapture::stop()
{
    playback_->finish();
}

bool WavFileAudioCapture::isRunning() const
{
    return playback_->running;
}

} // namespace kelmora::platform
