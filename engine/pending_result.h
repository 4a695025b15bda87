#pragma once

#include <coroutine>
#include <memory>
#include <optional>
#include <utility>

namespace kelmora::engine {

// A result that a callback delivers later and one coroutine awaits. Copies share the result;
// the first complete() wins. Completing after the awaiting coroutine is gone does nothing.
template<typename T>
class PendingResult {
    struct State {
        std::optional<T> result;
        std::coroutine_handle<> waiter;
    };

public:
    PendingResult()
        : state_(std::make_shared<State>())
    {
    }

    void complete(T result) const
    {
        if (state_->result)
            return;
        state_->result = std::move(result);
        if (auto waiter = std::exchange(state_->waiter, {}))
            waiter.resume();
    }

    bool isComplete() const { return state_->result.has_value(); }

    class Awaiter {
    public:
        explicit Awaiter(std::shared_ptr<State> state)
            : state_(std::move(state))
        {
        }
        Awaiter(const Awaiter&) = delete;
        Awaiter& operator=(const Awaiter&) = delete;
        // A coroutine frame destroyed while it waits must not be resumed.
        ~Awaiter()
        {
            if (state_->waiter == waiter_)
                state_->waiter = {};
        }

        bool await_ready() const noexcept { return state_->result.has_value(); }
        void await_suspend(std::coroutine_handle<> waiter) noexcept
        {
            waiter_ = waiter;
            state_->waiter = waiter;
        }
        T await_resume() { return std::move(*state_->result); }

    private:
        std::shared_ptr<State> state_;
        std::coroutine_handle<> waiter_;
    };

    Awaiter operator co_await() const { return Awaiter(state_); }

private:
    std::shared_ptr<State> state_;
};

} // namespace kelmora::engine
