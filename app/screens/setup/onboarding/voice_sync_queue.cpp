/*
 * Chains runs without keeping a list: the queue remembers only the completion of the last run
 * asked for, and each new run waits on that one before it starts.
 */
#include "app/screens/setup/onboarding/voice_sync_queue.h"

#include "base/detached_task.h"

namespace kelmora {

// Starting value of the tail: already complete, so the first run has nothing to wait for.
SharedCompletion<void> VoiceSyncQueue::completed()
{
    SharedCompletion<void> done;
    done.complete();
    return done;
}

SharedCompletion<void> VoiceSyncQueue::enqueue(Run run, OnError onError)
{
    SharedCompletion<void> previous = tail_;
    SharedCompletion<void> next;
    // Replaced before the turn starts, so an enqueue made from inside run already lines up behind
    // it.
    tail_ = next;
    auto turn = [previous, next, run = std::move(run), onError = std::move(onError)]() mutable -> QCoro::Task<void> {
        std::exception_ptr earlierFailure;
        try {
            co_await previous;
        } catch (...) {
            earlierFailure = std::current_exception();
        }
        // The earlier failure is reported and then dropped. Only run's own failure reaches next,
        // so each failure is handed on once.
        if (earlierFailure)
            runGuarded(QStringLiteral("voice_sync_queue.on_error"), [&] { onError(earlierFailure); });
        std::exception_ptr failure;
        try {
            co_await run();
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure)
            next.fail(failure);
        else
            next.complete();
    };
    // The captures live in the lambda object, not in the coroutine frame, so the lambda is handed
    // over whole rather than called here.
    runDetached(std::move(turn), QStringLiteral("voice_sync_queue"));
    return next;
}

} // namespace kelmora
