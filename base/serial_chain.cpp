#include "base/serial_chain.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace kelmora {

SerialChain::SerialChain()
    : turns_(std::make_shared<Turns>())
{
}

bool SerialChain::isIdle() const
{
    return !turns_->busy;
}

bool SerialChain::Turn::await_ready() const noexcept
{
    if (turns->busy)
        return false;
    turns->busy = true;
    return true;
}

void SerialChain::Turn::await_suspend(std::coroutine_handle<> waiter)
{
    turns->waiting.push_back(waiter);
}

void SerialChain::Turns::handOn()
{
    if (waiting.empty()) {
        busy = false;
        return;
    }
    // The chain stays busy while the next one waits for its turn of the event loop: the finished
    // operation's caller resumes first, and long chains do not nest on the stack.
    const auto next = waiting.front();
    waiting.pop_front();
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [next] { next.resume(); }, Qt::QueuedConnection);
}

} // namespace kelmora
