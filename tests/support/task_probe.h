#pragma once

#include "base/errors.h"

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace kelmora::test {

// Awaits a task without blocking the test, so that a test can advance a virtual clock or run
// events and then look at how the task ended (or that it has not).
template<typename T>
class TaskProbe {
    using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

public:
    explicit TaskProbe(QCoro::Task<T> task)
        : state_(std::make_shared<State>())
    {
        watch(std::move(task), state_);
    }

    bool isDone() const { return state_->value.has_value() || state_->failure; }
    bool succeeded() const { return state_->value.has_value(); }
    bool failed() const { return state_->failure != nullptr; }

    // The value; fails the calling test's expectations by throwing when there is none.
    const Stored& value() const
    {
        if (!state_->value)
            throw StateError(QStringLiteral("The task has no value."));
        return *state_->value;
    }

    std::exception_ptr failure() const { return state_->failure; }

    // Moves the value out, for a caller done with the probe.
    Stored takeValue()
    {
        if (!state_->value)
            throw StateError(QStringLiteral("The task has no value."));
        return std::move(*state_->value);
    }

    // Called once when the task ends; not called when it had already ended.
    void whenDone(std::function<void()> callback) { state_->whenDone = std::move(callback); }

    // The text of the failure (as describeException gives it), empty when it did not fail.
    QString failureText() const
    {
        if (!state_->failure)
            return {};
        try {
            std::rethrow_exception(state_->failure);
        } catch (...) {
            return describeCurrentException();
        }
    }

    // Whether it failed with an exception of type E.
    template<typename E>
    bool failedWith() const
    {
        if (!state_->failure)
            return false;
        try {
            std::rethrow_exception(state_->failure);
        } catch (const E&) {
            return true;
        } catch (...) {
            return false;
        }
    }

private:
    struct State {
        std::optional<Stored> value;
        std::exception_ptr failure;
        std::function<void()> whenDone;
    };

    static QCoro::Task<void> watch(QCoro::Task<T> task, std::shared_ptr<State> state)
    {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await task;
                state->value.emplace();
            } else {
                state->value.emplace(co_await task);
            }
        } catch (...) {
            state->failure = std::current_exception();
        }
        if (const auto callback = std::exchange(state->whenDone, {}))
            callback();
    }

    std::shared_ptr<State> state_;
};

} // namespace kelmora::test
