#include "base/file_work_queue.h"

#include "base/serial_chain.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFileInfo>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <map>

namespace kelmora {

namespace {

// Its own pool: long file work never waits behind other uses of the global pool.
QThreadPool& fileThreadPool()
{
    static QThreadPool pool;
    return pool;
}

using FileChains = std::map<QString, SerialChain>;

FileChains& fileChains()
{
    static FileChains chains;
    return chains;
}

// Caught on the worker and carried back: QFuture would turn exceptions other than QException
// into QUnhandledException.
QFuture<std::exception_ptr> startOnFileThread(std::function<void()> work)
{
    return QtConcurrent::run(&fileThreadPool(), [work = std::move(work)] {
        try {
            work();
            return std::exception_ptr();
        } catch (...) {
            return std::current_exception();
        }
    });
}

QCoro::Task<void> awaitFileThread(QFuture<std::exception_ptr> future)
{
    const std::exception_ptr failure = co_await future;
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace

QCoro::Task<void> runFileWork(QString path, std::function<void()> work)
{
    const QString key = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    SerialChain& chain = fileChains()[key];
    std::exception_ptr failure;
    try {
        co_await chain.run([&work] { return awaitFileThread(startOnFileThread(std::move(work))); });
    } catch (...) {
        failure = std::current_exception();
    }
    // std::map keeps references stable, and the chain entry lives as long as work is queued on it.
    if (chain.isIdle())
        fileChains().erase(key);
    if (failure)
        std::rethrow_exception(failure);
}

void finishFileWork()
{
    fileThreadPool().waitForDone();
}

} // namespace kelmora
