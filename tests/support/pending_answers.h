#pragma once

#include "base/shared_completion.h"
#include "tests/support/pending_events.h"

#include <QCoro/QCoroTask>

#include <deque>
#include <exception>
#include <stdexcept>

namespace kelmora::test {

// Answers that the test gives one by one, oldest call first; each answer runs the events it
// makes ready.
template<typename T>
class PendingAnswers {
public:
    QCoro::Task<T> next()
    {
        const SharedCompletion<T> answer;
        waiting_.push_back(answer);
        co_return co_await answer;
    }
    qsizetype waiting() const { return qsizetype(waiting_.size()); }
    void answer(T value)
    {
        take().complete(std::move(value));
        runPendingEvents();
    }
    void fail(std::exception_ptr failure)
    {
        take().fail(std::move(failure));
        runPendingEvents();
    }

private:
    SharedCompletion<T> take()
    {
        if (waiting_.empty())
            throw std::logic_error("No call is waiting for an answer");
        SharedCompletion<T> oldest = waiting_.front();
        waiting_.pop_front();
        return oldest;
    }
    std::deque<SharedCompletion<T>> waiting_;
};

} // namespace kelmora::test
