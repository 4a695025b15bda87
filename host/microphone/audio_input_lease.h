#pragma once

#include <QUuid>

#include <mutex>
#include <optional>

namespace kelmora::host {

// The single owner of the audio input in this process, so that the level meter and dictation
// never capture at the same time. There is no time-out and no takeover: only the owner's
// release frees it. Thread-safe.
class AudioInputLease {
public:
    // Takes the input for `owner` when it is free; false (and no change) when anyone holds it,
    // `owner` itself included.
    bool acquire(const QUuid& owner);
    // Frees the input when `owner` holds it; a release by anyone else changes nothing.
    void release(const QUuid& owner);
    std::optional<QUuid> owner() const;

private:
    mutable std::mutex mutex_;
    std::optional<QUuid> owner_;
};

} // namespace kelmora::host
