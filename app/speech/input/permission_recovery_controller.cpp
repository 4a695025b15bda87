#include "app/speech/input/permission_recovery_controller.h"

#include "app/core/diagnostics/permission_recovery_record.h"
#include "app/core/diagnostics/product_error_reporter.h"
#include "app/core/state/application_state_store.h"
#include "app/speech/input/speech_input_service.h"

namespace kelmora {

PermissionRecoveryController::PermissionRecoveryController(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , store_(&dependencies.store)
    , speechInput_(&dependencies.speechInput)
    , reporter_(&dependencies.reporter)
{
}

QCoro::Task<void> PermissionRecoveryController::checkStartup()
{
    const std::optional<ApplicationState> state = store_->data();
    if (!state || (!state->permissionInterruption() && !state->userConfiguration()))
        co_return;
    const std::optional<PermissionInterruption> saved = state->permissionInterruption();

    const AudioPermissionStatus microphone = co_await speechInput_->microphonePermissionStatus();
    if (microphone == AudioPermissionStatus::notDetermined)
        co_return;
    if (microphone != AudioPermissionStatus::authorized) {
        auto reporting = reportAtStartup(saved.value_or(PermissionInterruption::microphone), microphone);
        co_await std::move(reporting);
        co_return;
    }
    if (saved == PermissionInterruption::microphone) {
        auto completing = completeRecovery();
        co_await std::move(completing);
        co_return;
    }

    const AudioPermissionStatus speechRecognition = co_await speechInput_->speechRecognitionPermissionStatus();
    if (speechRecognition == AudioPermissionStatus::notDetermined) {
        if (saved == PermissionInterruption::speechRecognition) {
            auto completing = completeRecovery();
            co_await std::move(completing);
        }
    } else if (speechRecognition != AudioPermissionStatus::authorized) {
        auto reporting = reportAtStartup(saved.value_or(PermissionInterruption::speechRecognition), speechRecognition);
        co_await std::move(reporting);
    } else if (saved) {
        auto completing = completeRecovery();
        co_await std::move(completing);
    }
}

QCoro::Task<void> PermissionRecoveryController::report(PermissionInterruptionReport report)
{
    const QPointer<PermissionRecoveryController> alive(this);
    interruption_ = report.interruption;
    std::exception_ptr saveFailure;
    try {
        auto saving = store_->savePermissionInterruption(report.interruption);
        co_await std::move(saving);
    } catch (...) {
        saveFailure = std::current_exception();
    }
    if (!alive)
        co_return;
    PermissionRecoveryRecord record{
        .category = report.interruption == PermissionInterruption::speechRecognition
            ? QStringLiteral("speech_recognition")
            : QStringLiteral("microphone"),
        .source = report.source,
        .stage = memberName(report.interruption),
        .platformStatus = report.status,
    };
    auto journalling = reporter_->recordPermissionRecovery(std::move(record));
    co_await std::move(journalling);
    if (!alive)
        co_return;
    Q_EMIT changed();
    if (saveFailure)
        std::rethrow_exception(saveFailure);
}

QCoro::Task<void> PermissionRecoveryController::openSettings()
{
    if (!interruption_)
        co_return;
    if (*interruption_ == PermissionInterruption::speechRecognition)
        co_await speechInput_->openSpeechRecognitionSettings();
    else
        co_await speechInput_->openMicrophoneSettings();
}

QCoro::Task<void> PermissionRecoveryController::recheck()
{
    co_await speechInput_->restartApplication();
}

QCoro::Task<void> PermissionRecoveryController::completeRecovery()
{
    const QPointer<PermissionRecoveryController> alive(this);
    interruption_.reset();
    auto clearing = store_->clearPermissionInterruption();
    co_await std::move(clearing);
    if (alive)
        Q_EMIT changed();
}

QCoro::Task<void> PermissionRecoveryController::reportAtStartup(PermissionInterruption interruption,
                                                                AudioPermissionStatus status)
{
    PermissionInterruptionReport startupReport{
        .interruption = interruption,
        .source = QStringLiteral("startup"),
        .status = memberName(status),
    };
    auto reporting = report(std::move(startupReport));
    co_await std::move(reporting);
}

} // namespace kelmora
