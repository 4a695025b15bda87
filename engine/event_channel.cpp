/*
 * Sends "listen" and "cancel" to the host as method calls and turns the envelopes that come back
 * on the channel into calls of the event, error and done handlers. EventChannel::listen() creates
 * a subscription and then calls start(), which registers a receiver with the messenger and asks
 * the host to begin. Events pass through receive(), the host's answer to the listening through
 * receiveListenAnswer(). A subscription is live while its own flag is set and its registration is
 * still the channel's current one, so a newer subscription silences an older one without touching
 * it.
 */
#include "engine/event_channel.h"

#include "engine/channel_envelope.h"
#include "engine/channel_log.h"
#include "engine/pending_result.h"

namespace kelmora::engine {

namespace {

const QString listenMethod = QStringLiteral("listen");
const QString cancelMethod = QStringLiteral("cancel");

// Logs a cancellation that the host did not answer with a success.
void logFailedCancel(const QString& channel, const std::optional<QByteArray>& reply)
{
    if (!reply) {
        qCWarning(channelLog) << "No handler on the host for event channel" << channel;
        return;
    }
    // Without the catch, a damaged reply would throw out of cancel() to whoever awaits it,
    // although the listening has already stopped.
    try {
        const ChannelEnvelope envelope = decodeEnvelope(*reply);
        if (envelope.kind == ChannelEnvelope::Kind::error)
            qCWarning(channelLog) << "Event channel" << channel
                                  << "refused the cancellation:" << envelope.error->text();
    } catch (const FormatError& damaged) {
        qCWarning(channelLog) << "Event channel" << channel << "answered the cancellation damaged:" << damaged.text();
    }
}

} // namespace

EventSubscription::EventSubscription(Messenger& messenger, QString channel, EventHandler onEvent, ErrorHandler onError,
                                     DoneHandler onDone)
    : messenger_(&messenger)
    , channel_(std::move(channel))
    , onEvent_(std::move(onEvent))
    , onError_(std::move(onError))
    , onDone_(std::move(onDone))
{
}

EventSubscription::~EventSubscription()
{
    // A destructor cannot wait, so the call goes out without an answer callback. stopListening()
    // returns true only with a live messenger and a current registration, so the pointer is valid
    // here and a replaced subscription does not cancel its successor's stream.
    if (stopListening())
        messenger_->send(Messenger::Side::library, channel_, encodeMethodCall(MethodCall{cancelMethod, {}}));
}

void EventSubscription::start()
{
    // The messenger gets only a weak reference; a strong one would keep the subscription alive
    // after its owner dropped it, and the destructor would not run.
    registration_ = messenger_->setHandler(Messenger::Side::library, channel_,
                                           [weak = weak_from_this()](const QByteArray& message, Messenger::Reply) {
                                               if (const auto self = weak.lock())
                                                   self->receive(message);
                                           });
    listening_ = true;
    messenger_->send(Messenger::Side::library, channel_, encodeMethodCall(MethodCall{listenMethod, {}}),
                     [weak = weak_from_this()](std::optional<QByteArray> reply) {
                         // The answer comes on a later turn. If the subscription was cancelled or
                         // replaced meanwhile, the answer is dropped, an error included.
                         const auto self = weak.lock();
                         if (self && self->isListening())
                             self->receiveListenAnswer(reply);
                     });
}

void EventSubscription::receiveListenAnswer(const std::optional<QByteArray>& reply)
{
    if (!reply) {
        qCWarning(channelLog) << "No handler on the host for event channel" << channel_;
        return;
    }
    try {
        const ChannelEnvelope envelope = decodeEnvelope(*reply);
        // An error answer does not end the subscription: the flag and the registration stay, so a
        // later cancel() still tells the host.
        if (envelope.kind == ChannelEnvelope::Kind::error && onError_)
            onError_(*envelope.error);
    } catch (const FormatError& damaged) {
        qCWarning(channelLog) << "Event channel" << channel_ << "answered the listening damaged:" << damaged.text();
    }
}

bool EventSubscription::isListening() const
{
    // The flag alone is not enough. If this subscription has registration 7 and a second listening
    // on the channel gets 8, the flag here is still true but 7 is no longer current, so the result
    // is false.
    return listening_ && messenger_ && messenger_->isCurrent(Messenger::Side::library, channel_, registration_);
}

void EventSubscription::receive(const QByteArray& message)
{
    if (!listening_)
        return;
    // Declared outside the try so that the handlers below run outside it: a FormatError thrown by
    // a handler is then not taken for a damaged event.
    ChannelEnvelope envelope;
    try {
        envelope = decodeEnvelope(message);
    } catch (const FormatError& damaged) {
        qCWarning(channelLog) << "Dropped a damaged event on channel" << channel_ << ":" << damaged.text();
        return;
    }
    switch (envelope.kind) {
    case ChannelEnvelope::Kind::success:
        if (onEvent_)
            onEvent_(envelope.value);
        return;
    case ChannelEnvelope::Kind::error:
        // Unlike the end of the stream, an error leaves the subscription listening, and later
        // events still arrive.
        if (onError_)
            onError_(*envelope.error);
        return;
    case ChannelEnvelope::Kind::endOfStream:
        // The host has ended the stream itself: nothing to cancel any more.
        listening_ = false;
        messenger_->removeHandler(Messenger::Side::library, channel_, registration_);
        // Runs last, so that isListening() is already false inside it and a new listening started
        // there finds the channel free.
        if (onDone_)
            onDone_();
        return;
    }
}

bool EventSubscription::stopListening()
{
    // Read before the flag is cleared, because isListening() depends on it. A second call, an
    // ended stream, a replaced registration and a destroyed messenger all give false, and then no
    // "cancel" is sent.
    const bool current = isListening();
    listening_ = false;
    if (current)
        messenger_->removeHandler(Messenger::Side::library, channel_, registration_);
    return current;
}

QCoro::Task<void> EventSubscription::cancel()
{
    // A QCoro task runs at once up to its first wait, so the events stop even if the caller never
    // awaits the result.
    if (!stopListening())
        co_return;
    // This object may be gone when the answer comes: only copies are used after the wait.
    const QString channel = channel_;
    const PendingResult<std::optional<QByteArray>> answer;
    messenger_->send(Messenger::Side::library, channel, encodeMethodCall(MethodCall{cancelMethod, {}}),
                     [answer](std::optional<QByteArray> reply) { answer.complete(std::move(reply)); });
    const std::optional<QByteArray> reply = co_await answer;
    logFailedCancel(channel, reply);
}

EventChannel::EventChannel(Messenger& messenger, QString name)
    : messenger_(&messenger)
    , name_(std::move(name))
{
}

std::shared_ptr<EventSubscription> EventChannel::listen(EventSubscription::EventHandler onEvent,
                                                        EventSubscription::ErrorHandler onError,
                                                        EventSubscription::DoneHandler onDone) const
{
    // The QPointer turns null when the messenger is destroyed; this must be checked before the
    // dereference below.
    if (!messenger_)
        throw messengerGone();
    // The constructor is private, so std::make_shared cannot reach it. The shared_ptr must exist
    // before start(), or weak_from_this() would give an empty pointer and no message would get
    // through.
    std::shared_ptr<EventSubscription> subscription(
        new EventSubscription(*messenger_, name_, std::move(onEvent), std::move(onError), std::move(onDone)));
    subscription->start();
    // The caller has to keep this pointer: if it is ignored, the destructor queues "cancel" right
    // behind "listen".
    return subscription;
}

} // namespace kelmora::engine
