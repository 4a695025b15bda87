#pragma once

#include "app/channels/contracts/audio_permission_status.h"
#include "app/core/model/domain_enumerations.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

namespace kelmora {

class ApplicationStateStore;
class ProductErrorReporter;
class SpeechInputService;

// A permission found missing, as it is reported.
struct PermissionInterruptionReport {
    PermissionInterruption interruption = PermissionInterruption::microphone;
    // "onboarding", "conversation" or "startup".
    QString source = QStringLiteral("onboarding");
    // The host's status word.
    QString status = QStringLiteral("denied");
};

// Holds the pending permission interruption: persists and journals it when reported, lets the
// recovery screen open the right settings pane and restart the application, and at start-up
// clears it when the permission was granted meanwhile. changed() follows every change of
// interruption(). One instance lives for the process. UI thread only.
class PermissionRecoveryController : public QObject {
    Q_OBJECT
public:
    // All must outlive the controller.
    struct Dependencies {
        ApplicationStateStore& store;
        SpeechInputService& speechInput;
        ProductErrorReporter& reporter;
    };

    explicit PermissionRecoveryController(Dependencies dependencies, QObject* parent = nullptr);

    const std::optional<PermissionInterruption>& interruption() const noexcept { return interruption_; }

    // Once, after the state has loaded. A failing status read fails it.
    QCoro::Task<void> checkStartup();
    // Sets, persists, journals and notifies the interruption; a failed save still journals and
    // notifies it, then fails the report.
    QCoro::Task<void> report(PermissionInterruptionReport report);
    // The privacy pane of the pending interruption; nothing when none is pending.
    QCoro::Task<void> openSettings();
    // Restarts the application; the next start checks again.
    QCoro::Task<void> recheck();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<void> completeRecovery();
    QCoro::Task<void> reportAtStartup(PermissionInterruption interruption, AudioPermissionStatus status);

    ApplicationStateStore* store_;
    SpeechInputService* speechInput_;
    ProductErrorReporter* reporter_;
    std::optional<PermissionInterruption> interruption_;
};

} // namespace kelmora
