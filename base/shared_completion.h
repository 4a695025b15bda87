#pragma once

#include "base/errors.h"

#include <QCoro/QCoroTask>

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace kelmora {

namespace detail {

// The state that a completion's copies and its waiting awaiters share.
template<typename Stored>
struct SharedCompletionState {
    std::optional<Stored> value;
    std::exception_ptr failure;
    std::vector<std::coroutine_handle<>> waiting;

    bool isCompleted() const { return value.has_value() || failure != nullptr; }
};

} // namespace detail

// The result of one operation, for any number of awaiters: it completes once, with a value or an
// exception, and every co_await -- before or after completion -- gets that outcome (a copy of the
// value, or the exception rethrown). Awaiters that were waiting resume inside complete() / fail(),
// in the order they began to wait. Copies share one completion. UI thread only.
template<typename T>
class SharedCompletion {
    using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;
    using State = detail::SharedCompletionState<Stored>;

public:
    SharedCompletion()
        : state_(std::make_shared<State>())
    {
    }

    bool isCompleted() const { return state_->isCompleted(); }

    template<typename U = T>
    requires(!std::is_void_v<U>) void complete(std::type_identity_t<U> value)
    {
        settle([&](State& state) { state.value.emplace(std::move(value)); });
    }

    void complete() requires std::is_void_v<T>
    {
        settle([](State& state) { state.value.emplace(); });
    }

    void fail(std::exception_ptr failure)
    {
        settle([&](State& state) { state.failure = std::move(failure); });
    }

    auto operator co_await() const noexcept { return Awaiter{state_}; }

private:
    struct Awaiter {
        std::shared_ptr<State> state;

        bool await_ready() const noexcept { return state->isCompleted(); }
        void await_suspend(std::coroutine_handle<> waiter) { state->waiting.push_back(waiter); }
        T await_resume() const
        {
            if (state->failure)
                std::rethrow_exception(state->failure);
            if constexpr (!std::is_void_v<T>)
                return *state->value;
        }
    };

    template<typename Settle>
    void settle(Settle&& store)
    {
        if (state_->isCompleted())
            throw StateError(QStringLiteral("The operation has already completed."));
        // Held here: a resumed awaiter may drop the last other copy of this completion.
        const auto state = state_;
        store(*state);
        const auto waiting = std::exchange(state->waiting, {});
        for (const auto waiter : waiting)
            waiter.resume();
    }

    std::shared_ptr<State> state_;
};

// Awaits the task exactly once and shares its outcome with every awaiter of the result.
template<typename T>
SharedCompletion<T> share(QCoro::Task<T> task)
{
    SharedCompletion<T> completion;
    [](QCoro::Task<T> task, SharedCompletion<T> completion) -> QCoro::Task<void> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await task;
                completion.complete();
            } else {
                completion.complete(co_await task);
            }
        } catch (...) {
            completion.fail(std::current_exception());
        }
    }(std::move(task), completion);
    return completion;
}

} // namespace kelmora
