/*
 * Routes exceptions that no caller will see to one process-wide sink, or to the Qt log when none
 * is set or the sink itself throws.
 */
#include "base/detached_task.h"

#include "base/errors.h"

#include <QtDebug>

namespace kelmora {

namespace {

QString describe(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (...) {
        return describeCurrentException();
    }
}

void logError(std::exception_ptr error, const QString& context)
{
    qWarning().noquote() << "Unhandled error in" << context << ":" << describe(error);
}

DetachedErrorSink& installedSink()
{
    // Built on first use, so it is ready whatever the order of static initialisation.
    static DetachedErrorSink sink;
    return sink;
}

} // namespace

void setDetachedErrorSink(DetachedErrorSink sink)
{
    installedSink() = std::move(sink);
}

void reportDetachedError(std::exception_ptr error, const QString& context) noexcept
{
    // A copy: the sink may install another one while it runs.
    const DetachedErrorSink sink = installedSink();
    if (!sink) {
        logError(error, context);
        return;
    }
    try {
        sink(error, context);
    } catch (...) {
        logError(error, context);
        // The original error is logged first, then the sink's own, so neither hides the other.
        logError(std::current_exception(), QStringLiteral("the error sink"));
    }
}

void runDetached(QCoro::Task<void>&& task, QString context)
{
    // The lambda captures nothing: task and context are parameters, moved into the coroutine
    // frame, and so outlive this call.
    [](QCoro::Task<void> task, QString context) -> QCoro::Task<void> {
        try {
            co_await task;
        } catch (...) {
            reportDetachedError(std::current_exception(), context);
        }
    }(std::move(task), std::move(context));
}

QCoro::Task<void> ignoringFailure(QCoro::Task<void> task)
{
    try {
        co_await task;
    } catch (...) {
    }
}

} // namespace kelmora
