#pragma once

#include "app/core/diagnostics/permission_recovery_record.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <exception>
#include <memory>

namespace kelmora {

class Clock;
class ProductErrorJournal;
class QualityEventSink;

// The library's sink for errors that nobody else handled. Each error becomes one line of the
// error journal (once it is open) and, for unhandled ones, a quality event (once a client is
// installed). It also knows the current screen and the learner's last public action, which
// go into every line. Nothing here throws, and nothing that fails while recording is recorded
// again: a failed append is printed to the console, never handed back to the error sink.
class ProductErrorReporter {
public:
    // The screen name quality events carry until the first destination is shown.
    static inline const QString initialScreenName = QStringLiteral("application_startup");
    static inline const QString unhandledExceptionEvent = QStringLiteral("unhandled_exception");
    static inline const QString visibleErrorEvent = QStringLiteral("visible_error_widget");
    static inline const QString voiceSettingsOpenFailedEvent = QStringLiteral("voice_settings_open_failed");

    ProductErrorReporter();
    ~ProductErrorReporter();
    ProductErrorReporter(const ProductErrorReporter&) = delete;
    ProductErrorReporter& operator=(const ProductErrorReporter&) = delete;

    // The process's reporter.
    static ProductErrorReporter& instance();

    // Opens the journal, whose lines are stamped by `clock` (it must outlive the recording);
    // until then, and for good when that fails, nothing is journalled.
    QCoro::Task<void> initialize(const Clock& clock);
    // From now on unhandled errors are also reported to the client (nullptr: to nobody). The
    // client must outlive its installation.
    void installQualityClient(QualityEventSink* client);
    // Makes this reporter the process's sink for failed detached tasks and exceptions caught in
    // Qt callbacks (app/core/detached_task.h); they are recorded as unhandled, the place where
    // they were caught as the stack. Undone when the reporter is destroyed.
    void installAsDetachedErrorSink();

    // "unhandled_exception", reported.
    void record(std::exception_ptr error, const QString& stack = {}) noexcept;
    // "visible_error_widget": the error replaced a part of the screen with an error view; reported.
    void recordVisibleError(std::exception_ptr error, const QString& stack = {}) noexcept;
    // "voice_settings_open_failed": journal only.
    void recordHandled(std::exception_ptr error, const QString& stack = {}) noexcept;
    // A lost audio permission; completes when the line is written or dropped, never fails.
    QCoro::Task<void> recordPermissionRecovery(PermissionRecoveryRecord record);

    void setScreen(const QString& name);
    const QString& currentScreenName() const noexcept { return screenName_; }
    // Kept only while the journal is open; returns the action.
    QString setLastPublicAction(const QString& action);

    bool hasJournal() const noexcept { return journal_ != nullptr; }

private:
    void recordLine(std::exception_ptr error, const QString& stack, const QString& event, bool report) noexcept;

    std::shared_ptr<ProductErrorJournal> journal_;
    QualityEventSink* qualityClient_ = nullptr;
    QString screenName_ = initialScreenName;
    bool recording_ = false;
    bool isDetachedErrorSink_ = false;
};

} // namespace kelmora
