#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

namespace kelmora {

// Where errors go that nobody else handles: failures of detached tasks and exceptions thrown in
// Qt slots and event handlers. One sink per process; by default it logs with qWarning. The
// context says where the error was caught (for example "conversation_session.send").
using DetachedErrorSink = std::function<void(std::exception_ptr error, const QString& context)>;

// Installs the sink; an empty function restores the default. UI thread only.
void setDetachedErrorSink(DetachedErrorSink sink);

// Hands the error to the sink. Never throws: a failing sink falls back to the log.
void reportDetachedError(std::exception_ptr error, const QString& context) noexcept;

// Lets a task run to its end with nobody awaiting it; its exception goes to the sink.
void runDetached(QCoro::Task<void>&& task, QString context);

// As above for a callable returning QCoro::Task<void>, which is kept alive until its task has
// finished: the safe form for a lambda with captures (a bare lambda coroutine's captures die
// with the lambda, before its first resumption).
template<typename Operation>
requires std::is_invocable_r_v<QCoro::Task<void>, Operation&> void runDetached(Operation operation, QString context)
{
    [](Operation operation, QString context) -> QCoro::Task<void> {
        try {
            co_await operation();
        } catch (...) {
            reportDetachedError(std::current_exception(), context);
        }
    }(std::move(operation), std::move(context));
}

// Awaits the task and drops its failure: for work whose failures are shown elsewhere.
QCoro::Task<void> ignoringFailure(QCoro::Task<void> task);

// Runs the callback now; any exception goes to the sink instead of into Qt's event loop. For the bodies
// of event handlers and other overrides that Qt calls.
template<typename Callback>
void runGuarded(const QString& context, Callback&& callback) noexcept
{
    try {
        std::forward<Callback>(callback)();
    } catch (...) {
        reportDetachedError(std::current_exception(), context);
    }
}

// Wraps a slot for QObject::connect: the returned callable passes its arguments on and sends any
// exception to the sink. It takes exactly the arguments the callback takes, so that connect
// drops a signal's extra trailing arguments as it does for the bare callback.
template<typename Callback>
auto guardQtCallback(QString context, Callback callback)
{
    return [ context = std::move(context), callback = std::move(callback) ]<class... Arguments>(
        Arguments && ... arguments) mutable noexcept requires std::is_invocable_v<Callback&, Arguments...>
    {
        runGuarded(context, [&] { callback(std::forward<Arguments>(arguments)...); });
    };
}

} // namespace kelmora
