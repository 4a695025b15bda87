/*
 * Shares one host call among the callers of read() and keeps its outcome only when it succeeded.
 * The first read() starts askHost() and, beside it, a detached forgetIfFailed() that clears the
 * stored completion on failure, so that a later read() starts anew. They work on a State held by
 * shared pointer, so a call still in flight does not need the FixedHostValue itself to live on.
 */
#include "app/channels/fixed_host_value.h"

#include "base/detached_task.h"
#include "base/ecma_regex.h"
#include "base/errors.h"
#include "base/shared_completion.h"
#include "engine/method_channel.h"

#include <optional>

namespace kelmora {

struct FixedHostValue::State {
    State(engine::Messenger& messenger, const QString& channelName)
        : channel(messenger, channelName)
    {
    }

    engine::MethodChannel channel;
    QString method;
    QRegularExpression format;
    FailureFactory unavailable;
    QString notTextMessage;
    std::optional<SharedCompletion<QString>> read;
    quint64 readCount = 0;
};

FixedHostValue::FixedHostValue(engine::Messenger& messenger, const QString& channel, QString method,
                               QRegularExpression format, FailureFactory unavailable, QString notTextMessage)
    : state_(std::make_shared<State>(messenger, channel))
{
    state_->method = std::move(method);
    state_->format = std::move(format);
    state_->unavailable = std::move(unavailable);
    state_->notTextMessage = std::move(notTextMessage);
}

FixedHostValue::~FixedHostValue() = default;

QCoro::Task<QString> FixedHostValue::read()
{
    if (!state_->read) {
        state_->read = share(askHost(state_));
        runDetached(forgetIfFailed(state_, ++state_->readCount), QStringLiteral("fixed_host_value.forget_failed_read"));
    }
    // A copy, because forgetIfFailed() may reset the stored completion while this caller is still
    // waiting on it.
    const SharedCompletion<QString> read = *state_->read;
    co_return co_await read;
}

QCoro::Task<QString> FixedHostValue::askHost(std::shared_ptr<State> state)
{
    engine::ChannelValue answer;
    try {
        answer = co_await state->channel.invoke(state->method);
    } catch (const engine::ChannelError&) {
        std::rethrow_exception(state->unavailable());
    } catch (const engine::MissingChannelHandler&) {
        std::rethrow_exception(state->unavailable());
    }
    if (answer.isNull())
        std::rethrow_exception(state->unavailable());
    if (!answer.isString())
        throw FormatError(state->notTextMessage);
    const QString value = answer.toString();
    // A match inside the text would satisfy hasMatch(), so the pattern has to carry its own ^ and
    // $ to cover the whole answer.
    if (!state->format.match(ecmaSubject(value)).hasMatch())
        std::rethrow_exception(state->unavailable());
    co_return value;
}

QCoro::Task<void> FixedHostValue::forgetIfFailed(std::weak_ptr<State> weakState, quint64 readNumber)
{
    std::optional<SharedCompletion<QString>> read;
    if (const auto state = weakState.lock())
        read = state->read;
    if (!read)
        co_return;
    try {
        co_await *read;
    } catch (...) {
        // Awaiting first, this runs before any caller learns of the failure.
        const auto state = weakState.lock();
        // Only the newest read may be cleared: if read 1 fails after read 2 was stored, readCount
        // is 2 and read 2 stays.
        if (state && state->readCount == readNumber)
            state->read.reset();
    }
}

} // namespace kelmora
