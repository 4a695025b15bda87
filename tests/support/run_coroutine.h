#pragma once

#include "tests/support/task_probe.h"

#include <QEventLoop>
#include <QTimer>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <stdexcept>
#include <type_traits>

namespace kelmora::test {

// Runs the event loop until the task completes and returns its result; a failed task rethrows
// its failure here, into the test. A task still running after `limit` throws a runtime_error:
// a guard against a hanging test, never a clock for the code under test.
template<typename T>
T runCoroutine(QCoro::Task<T> task, std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    TaskProbe<T> probe(std::move(task));
    if (!probe.isDone()) {
        QEventLoop loop;
        probe.whenDone([&loop] { loop.quit(); });
        QTimer::singleShot(limit, &loop, &QEventLoop::quit);
        loop.exec();
        probe.whenDone({});
    }
    if (!probe.isDone())
        throw std::runtime_error("The coroutine did not complete in time");
    if (probe.failed())
        std::rethrow_exception(probe.failure());
    if constexpr (!std::is_void_v<T>)
        return probe.takeValue();
}

} // namespace kelmora::test
