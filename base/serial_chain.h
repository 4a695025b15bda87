#pragma once

#include <QCoro/QCoroTask>

#include <coroutine>
#include <deque>
#include <memory>
#include <type_traits>
#include <utility>

namespace kelmora {

// Runs asynchronous operations strictly one after another, in the order run() was called.
// Each caller gets its own operation's result or exception; a failed operation never holds up
// the next one. An operation that has to wait starts on a later turn of the event loop.
//
// run() takes the operation as a callable returning QCoro::Task<R> and calls it only when its
// turn has come; the callable lives until its task has finished, so a lambda's captures stay
// valid across its co_awaits. Destroying the chain leaves queued operations to run as usual.
class SerialChain {
public:
    SerialChain();

    template<typename Operation>
    requires std::is_invocable_v<Operation&>
    auto run(Operation operation) -> QCoro::Task<typename std::invoke_result_t<Operation&>::value_type>
    {
        // Named, not a temporary: GCC 12 destroys a braced temporary of a co_await twice.
        Turn turn{turns_};
        co_await turn;
        const Release release{turn.turns};
        co_return co_await operation();
    }

    // Nothing running and nothing waiting.
    bool isIdle() const;

private:
    struct Turns {
        bool busy = false;
        std::deque<std::coroutine_handle<>> waiting;
        void handOn();
    };

    struct Turn {
        std::shared_ptr<Turns> turns;
        bool await_ready() const noexcept;
        void await_suspend(std::coroutine_handle<> waiter);
        void await_resume() const noexcept { }
    };

    struct Release {
        std::shared_ptr<Turns> turns;
        Release(std::shared_ptr<Turns> held)
            : turns(std::move(held))
        {
        }
        Release(const Release&) = delete;
        Release& operator=(const Release&) = delete;
        ~Release() { turns->handOn(); }
    };

    std::shared_ptr<Turns> turns_;
};

} // namespace kelmora
