#pragma once

#include "base/clock.h"
#include "host/system_voice_catalog/system_voice_entries.h"

#include <QCoro/QCoroTask>
#include <QThreadPool>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace kelmora::host {

// Reads the voice list on a serial queue of its own and never lets the reader wait longer than
// 5 s: a read that misses its deadline is answered as timed out, and its late result is dropped.
// Reads are not joined: each load makes its own read, after the reads before it.
class VoiceCatalogSnapshotLoader {
public:
    static constexpr std::chrono::milliseconds timeout{5000};

    // The snapshot read, or none when the read missed its deadline.
    using Outcome = std::optional<VoiceCatalogSnapshot>;

    explicit VoiceCatalogSnapshotLoader(std::shared_ptr<Clock> clock);
    ~VoiceCatalogSnapshotLoader();

    // UI thread; the outcome arrives on the UI thread.
    QCoro::Task<Outcome> load(std::function<VoiceCatalogSnapshot()> read);

private:
    std::shared_ptr<Clock> clock_;
    std::unique_ptr<QThreadPool> queue_;
};

} // namespace kelmora::host
