#pragma once

#include <QtGlobal>

#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace kelmora::host {

// The audio of one dictation, kept for replays: 16 kHz mono 16-bit buffers in recorded order.
// Bounded at `maximumSamples` (ten minutes, 19.2 MB): buffers beyond it are not kept, so a
// replay hears the first ten minutes. Appended on the capture thread, read and emptied on the UI
// thread; the lock is never held while a buffer is copied.
class RecordedAudioBuffer {
public:
    static constexpr qsizetype maximumSamples = qsizetype(16000) * 60 * 10;

    // Stored buffers are never changed, so readers share them.
    using Buffer = std::shared_ptr<const std::vector<qint16>>;

    void append(std::span<const qint16> samples);
    // A copy of the list; the buffers themselves are shared.
    std::vector<Buffer> buffers() const;
    void clear();
    bool isEmpty() const;

private:
    mutable std::mutex mutex_;
    std::vector<Buffer> buffers_;
    qsizetype sampleCount_ = 0;
};

} // namespace kelmora::host
