#pragma once

#include <QEventLoop>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <variant>

namespace kelmora {

namespace run_coroutine_detail {

template <typename T>
struct CoroutineOutcome {
    std::optional<std::conditional_t<std::is_void_v<T>, std::monostate, T>> value;
    std::exception_ptr failure;
    bool done = false;
    QEventLoop* loop = nullptr;
};

template <typename T>
QCoro::Task<void> settle(QCoro::Task<T> task, std::shared_ptr<CoroutineOutcome<T>> outcome)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await task;
            outcome->value.emplace();
        } else {
            outcome->value.emplace(co_await task);
        }
    } catch (...) {
        outcome->failure = std::current_exception();
    }
    outcome->done = true;
    if (outcome->loop)
        outcome->loop->quit();
}

} // namespace run_coroutine_detail

// Runs the event loop until the task completes and returns its result; a failed task rethrows
// its failure here, into the test. A task still running after `limit` throws a runtime_error:
// a guard against a hanging test, never a clock for the code under test.
template <typename T>
T runCoroutine(QCoro::Task<T> task, std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    const auto outcome = std::make_shared<run_coroutine_detail::CoroutineOutcome<T>>();
    const QCoro::Task<void> settling = run_coroutine_detail::settle(std::move(task), outcome);
    if (!outcome->done) {
        QEventLoop loop;
        outcome->loop = &loop;
        QTimer::singleShot(limit, &loop, &QEventLoop::quit);
        loop.exec();
        outcome->loop = nullptr;
    }
    if (!outcome->done)
        throw std::runtime_error("The coroutine did not complete in time");
    if (outcome->failure)
        std::rethrow_exception(outcome->failure);
    if constexpr (!std::is_void_v<T>)
        return std::move(*outcome->value);
}

} // namespace kelmora
