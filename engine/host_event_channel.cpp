/*
 * Answers the library's "listen" and "cancel" calls through a HostMethodChannel and gives the host
 * a sink that sends event envelopes on the same channel. Each accepted "listen" call gets a new
 * shared state, held by the stream and by the sink's copies, so clearing its active flag silences
 * them together. Stream::stop() does this for a cancellation, a new listening, a changed handler
 * and the channel's destruction.
 */
#include "engine/host_event_channel.h"

#include "engine/channel_envelope.h"

#include <QPointer>

namespace kelmora::engine {

struct EventSink::State {
    QPointer<Messenger> messenger;
    QString channel;
    bool active = true;
};

// The handler and the current listening, shared with the messenger's handler so that a
// channel destroyed from inside its own handler leaves nothing dangling.
struct HostEventChannel::Stream {
    StreamHandler handler;
    std::shared_ptr<EventSink::State> sink;

    // Ends the current listening; true when there was one.
    bool stop()
    {
        if (!sink)
            return false;
        // False when the sink was already quiet. After "listen", endOfStream() and "cancel", for
        // example, onCancel is not called, yet the cancellation is answered with a success.
        const bool wasActive = sink->active;
        sink->active = false;
        sink.reset();
        return wasActive;
    }
};

EventSink::EventSink(std::shared_ptr<State> state)
    : state_(std::move(state))
{
}

void EventSink::success(const ChannelValue& event) const
{
    // The envelope is encoded before send() checks the flag, so a value that cannot be carried
    // throws even on a quiet sink.
    send(encodeSuccessEnvelope(event));
}

void EventSink::error(const QString& code, const std::optional<QString>& message, const ChannelValue& details) const
{
    send(encodeErrorEnvelope(ChannelError(code, message, details)));
}

void EventSink::endOfStream() const
{
    // Sent before the flag is cleared, because send() drops whatever comes after. A second call
    // therefore sends nothing.
    send(encodeEndOfStreamEnvelope());
    state_->active = false;
}

bool EventSink::isActive() const
{
    return state_->active && state_->messenger;
}

void EventSink::send(QByteArray envelope) const
{
    if (isActive())
        state_->messenger->send(Messenger::Side::host, state_->channel, std::move(envelope));
}

HostEventChannel::HostEventChannel(Messenger& messenger, QString name)
    : methods_(messenger, std::move(name))
    , stream_(std::make_shared<Stream>())
{
    methods_.setHandler([stream = stream_, messenger = QPointer<Messenger>(&messenger),
                         channel = methods_.name()](const MethodCall& call, MethodReply reply) {
        // A copy: the handler may be replaced while it runs.
        const StreamHandler handler = stream->handler;
        if (!handler.onListen) {
            reply.notImplemented();
            return;
        }
        if (call.method == QStringLiteral("listen")) {
            if (stream->stop() && handler.onCancel)
                handler.onCancel();
            // Stored before onListen runs, so that the sink works inside it; events sent there are
            // queued ahead of the answer to "listen".
            stream->sink = std::make_shared<EventSink::State>(EventSink::State{messenger, channel});
            // Keeps this listening's state reachable: onListen may call setStreamHandler(), which
            // resets the stream's pointer.
            const auto sink = stream->sink;
            std::optional<ChannelError> refusal;
            try {
                refusal = handler.onListen(EventSink(sink));
            } catch (...) {
                // Silences the sink copies the handler may have kept; the rethrown exception is
                // turned into an answer by the method channel.
                sink->active = false;
                throw;
            }
            if (refusal) {
                sink->active = false;
                reply.error(*refusal);
            } else {
                reply.success();
            }
        } else if (call.method == QStringLiteral("cancel")) {
            if (stream->stop() && handler.onCancel)
                handler.onCancel();
            reply.success();
        } else {
            reply.notImplemented();
        }
    });
}

HostEventChannel::~HostEventChannel()
{
    // Sinks may outlive the channel in the host's code, so they are silenced here. onCancel is not
    // called, and the same holds for setStreamHandler().
    stream_->stop();
}

void HostEventChannel::setStreamHandler(StreamHandler handler)
{
    stream_->stop();
    stream_->handler = std::move(handler);
}

bool HostEventChannel::isListening() const
{
    return stream_->sink && stream_->sink->active;
}

} // namespace kelmora::engine
