/*
 * Chooses between the cached voice list and a new read. warm() reads directly and load() goes
 * through the loader's deadline, and both fill the same cache.
 */
#include "host/system_voice_catalog/voice_catalog_request_coordinator.h"

namespace kelmora::host {

namespace {

using Outcome = VoiceCatalogRequestCoordinator::Outcome;
using OutcomeKind = VoiceCatalogRequestCoordinator::OutcomeKind;

Outcome outcomeOf(OutcomeKind kind, VoiceCatalogSnapshot voices)
{
    return Outcome{.kind = kind, .voices = std::move(voices)};
}

} // namespace

VoiceCatalogRequestCoordinator::VoiceCatalogRequestCoordinator(std::shared_ptr<Clock> clock)
    : loader_(std::move(clock))
{
}

void VoiceCatalogRequestCoordinator::warm(const std::function<VoiceCatalogSnapshot()>& read)
{
    if (!cache_)
        cache_ = read();
}

QCoro::Task<VoiceCatalogRequestCoordinator::Outcome>
VoiceCatalogRequestCoordinator::load(bool forceRefresh, std::function<VoiceCatalogSnapshot()> read)
{
    if (!forceRefresh && cache_)
        co_return outcomeOf(OutcomeKind::snapshot, *cache_);
    std::optional<VoiceCatalogSnapshot> fresh = co_await loader_.load(std::move(read));
    if (fresh) {
        // Copied before the move below, so cache and caller each get the list. An empty list
        // counts as a result and replaces a fuller one.
        cache_ = *fresh;
        co_return outcomeOf(OutcomeKind::snapshot, std::move(*fresh));
    }
    // Checked again after the wait, since another load may have filled the cache in the meantime.
    if (cache_)
        co_return outcomeOf(OutcomeKind::timeoutWithCache, *cache_);
    co_return outcomeOf(OutcomeKind::timeoutWithoutCache, {});
}

} // namespace kelmora::host
