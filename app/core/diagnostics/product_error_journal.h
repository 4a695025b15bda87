#pragma once

#include "app/core/diagnostics/permission_recovery_record.h"
#include "base/error_description.h"
#include "base/json_lines_journal.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>

#include <memory>

namespace kelmora {

class Clock;

// The journal of errors nobody handled, "<app support>/Kelmora/unhandled-ui-errors.jsonl":
// one compact JSON object a line, appended in call order and never rewritten. Every line is
// built when it is asked for, with the screen and last public action of that moment. Each
// append creates the folder first, and a failed append fails only its own caller.
class ProductErrorJournal {
public:
    static inline const QString fileName = QStringLiteral("unhandled-ui-errors.jsonl");
    static inline const QString initialScreen = QStringLiteral("application_startup");
    static inline const QString initialLastPublicAction = QStringLiteral("application_launch");
    static inline const QString permissionRecoveryEvent = QStringLiteral("audio_permission_recovery");

    ProductErrorJournal(QString path, const Clock& clock);

    // Creates the folder and an empty journal file when there is none, off the UI thread.
    static QCoro::Task<std::shared_ptr<ProductErrorJournal>> openInSupportFolder(const Clock& clock);

    const QString& path() const noexcept { return journal_.path(); }
    const QString& screen() const noexcept { return screen_; }
    void setScreen(QString screen) { screen_ = std::move(screen); }
    const QString& lastPublicAction() const noexcept { return lastPublicAction_; }
    void setLastPublicAction(QString action) { lastPublicAction_ = std::move(action); }

    // An error line: "occurred_at_utc", "event", "screen", "last_public_action", "error_type",
    // "error", "stack_trace".
    QCoro::Task<void> record(const ErrorDescription& error, const QString& event);

    // A permission line: "occurred_at_utc", "event" "audio_permission_recovery", "category",
    // "macos_status", "stage", "source".
    QCoro::Task<void> recordPermissionRecovery(const PermissionRecoveryRecord& record);

    // "2025-01-01T12:00:00.000Z".
    static QString timestampText(const QDateTime& time);

private:
    JsonLinesJournal journal_;
    const Clock* clock_;
    QString screen_ = initialScreen;
    QString lastPublicAction_ = initialLastPublicAction;
};

} // namespace kelmora
