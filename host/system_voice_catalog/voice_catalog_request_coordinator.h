#pragma once

#include "host/system_voice_catalog/voice_catalog_snapshot_loader.h"

namespace kelmora::host {

// One cached voice list and the reads that replace it. The cache is never cleared: a stored
// list is only replaced by a newer one read within its deadline. UI thread only.
class VoiceCatalogRequestCoordinator {
public:
    enum class OutcomeKind {
        snapshot, // a fresh or cached list
        timeoutWithCache, // the read missed its deadline; the cached list instead
        timeoutWithoutCache, // the read missed its deadline and nothing is cached
    };
    struct Outcome {
        OutcomeKind kind = OutcomeKind::snapshot;
        VoiceCatalogSnapshot voices;
    };

    explicit VoiceCatalogRequestCoordinator(std::shared_ptr<Clock> clock);

    const std::optional<VoiceCatalogSnapshot>& cached() const { return cache_; }
    // Fills an empty cache by reading on the calling thread (at start-up, before any request).
    void warm(const std::function<VoiceCatalogSnapshot()>& read);

    // Without `forceRefresh` a cached list answers at once; otherwise `read` runs on the loader.
    QCoro::Task<Outcome> load(bool forceRefresh, std::function<VoiceCatalogSnapshot()> read);

private:
    std::optional<VoiceCatalogSnapshot> cache_;
    VoiceCatalogSnapshotLoader loader_;
};

} // namespace kelmora::host
