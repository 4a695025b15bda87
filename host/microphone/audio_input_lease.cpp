/*
 * Keeps one owner id under a mutex, so that checking for an owner and setting one are a single
 * step.
 */
#include "host/microphone/audio_input_lease.h"

namespace kelmora::host {

bool AudioInputLease::acquire(const QUuid& owner)
{
    const std::lock_guard lock(mutex_);
    if (owner_)
        return false;
    owner_ = owner;
    return true;
}

void AudioInputLease::release(const QUuid& owner)
{
    const std::lock_guard lock(mutex_);
    // An empty optional equals no id, so releasing a free input does nothing.
    if (owner_ == owner)
        owner_.reset();
}

std::optional<QUuid> AudioInputLease::owner() const
{
    const std::lock_guard lock(mutex_);
    return owner_;
}

} // namespace kelmora::host
