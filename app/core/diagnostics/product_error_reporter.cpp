#include "app/core/diagnostics/product_error_reporter.h"

#include "app/core/diagnostics/product_error_journal.h"
#include "app/core/diagnostics/quality_event.h"
#include "base/detached_task.h"
#include "base/error_description.h"
#include "base/errors.h"

#include <QDebug>

namespace kelmora {

namespace {

void printToConsole(const QString& prefix, std::exception_ptr failure) noexcept
{
    try {
        const ErrorDescription description = ErrorDescription::of(failure);
        qWarning().noquote() << prefix + description.error + u'\n' + description.stackTrace;
    } catch (...) {
        // The console is the last resort.
    }
}

void printRecordFailure(std::exception_ptr failure) noexcept
{
    printToConsole(QStringLiteral("Kelmora could not record UI error: "), failure);
}

// Lets an append finish in the background; its failure goes to the console only, so that a
// journal that cannot be written never feeds errors back into itself.
QCoro::Task<void> finishAppend(QCoro::Task<void> append)
{
    try {
        co_await append;
    } catch (...) {
        printRecordFailure(std::current_exception());
    }
}

} // namespace

ProductErrorReporter::ProductErrorReporter() = default;

ProductErrorReporter::~ProductErrorReporter()
{
    if (isDetachedErrorSink_)
        setDetachedErrorSink({});
}

ProductErrorReporter& ProductErrorReporter::instance()
{
    static ProductErrorReporter reporter;
    return reporter;
}

QCoro::Task<void> ProductErrorReporter::initialize(const Clock& clock)
{
    try {
        journal_ = co_await ProductErrorJournal::openInSupportFolder(clock);
    } catch (...) {
        printToConsole(QStringLiteral("Kelmora error journal unavailable: "), std::current_exception());
    }
}

void ProductErrorReporter::installQualityClient(QualityEventSink* client)
{
    qualityClient_ = client;
}

void ProductErrorReporter::installAsDetachedErrorSink()
{
    setDetachedErrorSink([this](std::exception_ptr error, const QString& context) { record(error, context); });
    isDetachedErrorSink_ = true;
}

void ProductErrorReporter::record(std::exception_ptr error, const QString& stack) noexcept
{
    recordLine(error, stack, unhandledExceptionEvent, true);
}

void ProductErrorReporter::recordVisibleError(std::exception_ptr error, const QString& stack) noexcept
{
    recordLine(error, stack, visibleErrorEvent, true);
}

void ProductErrorReporter::recordHandled(std::exception_ptr error, const QString& stack) noexcept
{
    recordLine(error, stack, voiceSettingsOpenFailedEvent, false);
}

QCoro::Task<void> ProductErrorReporter::recordPermissionRecovery(PermissionRecoveryRecord record)
{
    const std::shared_ptr<ProductErrorJournal> journal = journal_;
    if (!journal)
        co_return;
    try {
        co_await journal->recordPermissionRecovery(record);
    } catch (...) {
        printRecordFailure(std::current_exception());
    }
}

void ProductErrorReporter::setScreen(const QString& name)
{
    screenName_ = name;
    if (journal_)
        journal_->setScreen(name);
}

QString ProductErrorReporter::setLastPublicAction(const QString& action)
{
    if (journal_)
        journal_->setLastPublicAction(action);
    return action;
}

void ProductErrorReporter::recordLine(std::exception_ptr error, const QString& stack, const QString& event,
                                      bool report) noexcept
{
    // An error raised by the recording itself (a quality client reaching the error sink, say)
    // is printed, not recorded: recording it could raise it again.
    if (recording_) {
        printRecordFailure(error);
        return;
    }
    recording_ = true;
    try {
        const ErrorDescription description = ErrorDescription::of(error, stack);
        if (report && qualityClient_) {
            try {
                qualityClient_->report(QualityEvent{QualityEventKind::unhandledUiError, description.errorType});
            } catch (...) {
                // The journal line is still written.
            }
        }
        if (journal_)
            runDetached(finishAppend(journal_->record(description, event)),
                        QStringLiteral("product_error_reporter.append"));
    } catch (...) {
        printRecordFailure(std::current_exception());
    }
    recording_ = false;
}

} // namespace kelmora
