#include "engine/method_channel.h"

#include "engine/channel_envelope.h"
#include "engine/channel_log.h"
#include "engine/pending_result.h"

namespace kelmora::engine {

namespace {

QByteArray failureEnvelope(const QString& text)
{
    return encodeErrorEnvelope(ChannelError(channelHandlerFailedCode, text));
}

// The error's own envelope, or, when its details cannot be carried, the handler failure.
QByteArray errorEnvelope(const ChannelError& error)
{
    try {
        return encodeErrorEnvelope(error);
    } catch (const std::exception& failure) {
        return failureEnvelope(describeException(failure));
    }
}

// Runs the library's handler for one call from the host and answers it; nothing escapes. The
// handler is a copy owned by this frame, so replacing it meanwhile is safe.
QCoro::Task<void> answerHostCall(MethodChannel::Handler handler, QByteArray message, Messenger::Reply reply)
{
    try {
        MethodCall call = decodeMethodCall(message);
        const ChannelValue result = co_await handler(std::move(call));
        reply.send(encodeSuccessEnvelope(result));
    } catch (const MissingChannelHandler&) {
        reply.sendNothing();
    } catch (const ChannelError& error) {
        reply.send(errorEnvelope(error));
    } catch (...) {
        reply.send(failureEnvelope(describeCurrentException()));
    }
}

} // namespace

MethodChannel::MethodChannel(Messenger& messenger, QString name)
    : messenger_(&messenger)
    , name_(std::move(name))
{
}

MethodChannel::~MethodChannel()
{
    setHandler({});
}

QCoro::Task<ChannelValue> MethodChannel::invoke(QString method, ChannelValue arguments) const
{
    // Everything used after the wait is copied into this frame first.
    const QString channel = name_;
    const QByteArray message = encodeMethodCall(MethodCall{method, std::move(arguments)});
    if (!messenger_)
        throw messengerGone();

    const PendingResult<std::optional<QByteArray>> answer;
    messenger_->send(Messenger::Side::library, channel, message,
                     [answer](std::optional<QByteArray> reply) { answer.complete(std::move(reply)); });
    const std::optional<QByteArray> reply = co_await answer;

    if (!reply)
        throw MissingChannelHandler(channel, method);
    ChannelEnvelope envelope = decodeEnvelope(*reply);
    switch (envelope.kind) {
    case ChannelEnvelope::Kind::success:
        co_return std::move(envelope.value);
    case ChannelEnvelope::Kind::error:
        throw std::move(*envelope.error);
    case ChannelEnvelope::Kind::endOfStream:
        break;
    }
    throw FormatError(QStringLiteral("Channel %1 answered %2 with an end of stream").arg(channel, method));
}

void MethodChannel::setHandler(Handler handler)
{
    if (!messenger_)
        return;
    Messenger::Handler answering;
    if (handler) {
        answering = [handler = std::move(handler)](const QByteArray& message, Messenger::Reply reply) {
            answerHostCall(handler, message, std::move(reply));
        };
    }
    messenger_->replaceHandler(Messenger::Side::library, name_, registration_, std::move(answering));
}

} // namespace kelmora::engine
