/*
 * Connects a named channel to the messenger in both directions. For incoming calls, setHandler()
 * wraps the handler in a function that decodes the message, passes on a MethodReply and turns an
 * exception into an answer. For outgoing calls, invoke() encodes the arguments, and outcomeOf()
 * later turns the reply bytes into a MethodOutcome. Both directions depend on the messenger still
 * being alive.
 */
#include "engine/host_method_channel.h"

#include "engine/channel_envelope.h"
#include "engine/channel_log.h"

namespace kelmora::engine {

namespace {

MethodOutcome outcomeOf(const std::optional<QByteArray>& reply)
{
    if (!reply)
        return MethodOutcome::notImplemented();
    try {
        ChannelEnvelope envelope = decodeEnvelope(*reply);
        if (envelope.kind == ChannelEnvelope::Kind::success)
            return MethodOutcome::success(std::move(envelope.value));
        if (envelope.kind == ChannelEnvelope::Kind::error)
            return MethodOutcome::error(std::move(*envelope.error));
        // Caught just below, so an end of stream is reported to the caller in the same way as a
        // damaged reply.
        throw FormatError(QStringLiteral("A call was answered with an end of stream"));
    } catch (const FormatError& damaged) {
        return MethodOutcome::error(ChannelError(channelHandlerFailedCode, damaged.text()));
    }
}

// Answers a call whose handling failed, unless it was answered before the failure.
void answerFailure(const MethodReply& reply, const QString& method)
{
    // Must run inside a catch block: the bare throw further down rethrows the current exception
    // and would terminate the program if there were none.
    const QString text = describeCurrentException();
    if (reply.isAnswered()) {
        qCWarning(channelLog) << "The handler of" << method << "failed after answering:" << text;
        return;
    }
    try {
        throw;
    } catch (const MissingChannelHandler&) {
        reply.notImplemented();
    } catch (const ChannelError& error) {
        try {
            // Encoding the error can itself throw, for instance over details that cannot be
            // carried. That happens before the reply is marked as answered, so the plain text
            // answer below still goes out.
            reply.error(error);
        } catch (const std::exception& failure) {
            reply.error(channelHandlerFailedCode, describeException(failure));
        }
    } catch (...) {
        reply.error(channelHandlerFailedCode, text);
    }
}

} // namespace

MethodReply::MethodReply(Messenger::Reply reply)
    : reply_(std::move(reply))
{
}

void MethodReply::success(const ChannelValue& value) const
{
    reply_.send(encodeSuccessEnvelope(value));
}

void MethodReply::error(const QString& code, const std::optional<QString>& message, const ChannelValue& details) const
{
    error(ChannelError(code, message, details));
}

void MethodReply::error(const ChannelError& error) const
{
    reply_.send(encodeErrorEnvelope(error));
}

void MethodReply::notImplemented() const
{
    reply_.sendNothing();
}

HostMethodChannel::HostMethodChannel(Messenger& messenger, QString name)
    : messenger_(&messenger)
    , name_(std::move(name))
{
}

HostMethodChannel::~HostMethodChannel()
{
    // Removes only this channel's own registration; a newer channel of the same name keeps its
    // handler.
    setHandler({});
}

void HostMethodChannel::setHandler(Handler handler)
{
    if (!messenger_)
        return;
    // Stays empty for an empty handler, which replaceHandler() takes as a removal. A wrapper
    // around an empty handler would count as a handler and be registered.
    Messenger::Handler answering;
    if (handler) {
        answering = [handler = std::move(handler)](const QByteArray& message, Messenger::Reply binaryReply) {
            const MethodReply reply(std::move(binaryReply));
            // Outside the try so that the catch can name the method; it is still empty if decoding
            // failed.
            QString method;
            try {
                const MethodCall call = decodeMethodCall(message);
                method = call.method;
                // The handler gets a copy of the reply, so one remains here for answerFailure() to
                // use.
                handler(call, reply);
            } catch (...) {
                answerFailure(reply, method);
            }
        };
    }
    messenger_->replaceHandler(Messenger::Side::host, name_, registration_, std::move(answering));
}

void HostMethodChannel::invoke(const QString& method, const ChannelValue& arguments,
                               std::function<void(Outcome)> onAnswer)
{
    // Encoded before the messenger is checked, so bad arguments throw even when the messenger is
    // gone. In that case good arguments go nowhere and onAnswer is not called.
    QByteArray message = encodeMethodCall(MethodCall{method, arguments});
    if (!messenger_)
        return;
    Messenger::AnswerCallback answer;
    if (onAnswer) {
        answer = [lifetime = std::weak_ptr<int>(lifetime_),
                  onAnswer = std::move(onAnswer)](std::optional<QByteArray> reply) {
            if (!lifetime.expired())
                onAnswer(outcomeOf(reply));
        };
    }
    messenger_->send(Messenger::Side::host, name_, std::move(message), std::move(answer));
}

} // namespace kelmora::engine
