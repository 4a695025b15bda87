#include "host/system_voice_catalog/voice_catalog_snapshot_loader.h"

#include "base/detached_task.h"
#include "base/errors.h"
#include "base/shared_completion.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace kelmora::host {

VoiceCatalogSnapshotLoader::VoiceCatalogSnapshotLoader(std::shared_ptr<Clock> clock)
    : clock_(std::move(clock))
    , queue_(std::make_unique<QThreadPool>())
{
    queue_->setMaxThreadCount(1);
    queue_->setObjectName(QStringLiteral("voice-catalog"));
}

// Waits for a read still running: the platform's list must not be read after its owner is gone.
VoiceCatalogSnapshotLoader::~VoiceCatalogSnapshotLoader() = default;

QCoro::Task<VoiceCatalogSnapshotLoader::Outcome>
VoiceCatalogSnapshotLoader::load(std::function<VoiceCatalogSnapshot()> read)
{
    // The first outcome wins, whether it is the read or the deadline.
    SharedCompletion<Outcome> gate;
    queue_->start([gate, read = std::move(read)]() mutable {
        std::optional<VoiceCatalogSnapshot> snapshot;
        try {
            snapshot = read();
        } catch (...) {
            // A failed read is answered as one that never ended: by its deadline.
            qWarning("The voice list could not be read: %s", qUtf8Printable(describeCurrentException()));
            return;
        }
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [gate, snapshot = std::move(*snapshot)]() mutable {
                if (!gate.isCompleted())
                    gate.complete(Outcome(std::move(snapshot)));
            },
            Qt::QueuedConnection);
    });
    runDetached(
        [clock = clock_, gate]() mutable -> QCoro::Task<void> {
            co_await clock->delay(timeout);
            if (!gate.isCompleted())
                gate.complete(Outcome());
        },
        QStringLiteral("voice_catalog_snapshot_loader.deadline"));
    co_return co_await gate;
}

} // namespace kelmora::host
