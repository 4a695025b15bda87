/*
 * Carries messages and their answers between the host and the library as work queued on the
 * messenger's event loop. send() queues a delivery, deliver() looks up the receiver's handler and
 * gives it a Reply, and the answer travels back through post() as well. Copies of a Reply share
 * one State, which lets a single answer through. Registration numbers tell a handler's owner
 * whether it is still the current one.
 */
#include "engine/messenger.h"

#include "base/errors.h"
#include "engine/channel_log.h"

#include <QPointer>

namespace kelmora::engine {

struct Messenger::Reply::State {
    State(Messenger* messenger, QString channel, AnswerCallback onAnswer)
        : messenger(messenger)
        , channel(std::move(channel))
        , onAnswer(std::move(onAnswer))
    {
    }

    ~State()
    {
        // Runs when the last copy of the reply is gone. A sender that gave a callback still gets
        // an answer, while one that gave none causes neither a warning nor work.
        if (answered || !onAnswer)
            return;
        qCWarning(channelLog) << "A reply on channel" << channel << "was dropped unanswered; answering nothing";
        if (messenger)
            messenger->post([onAnswer = std::move(onAnswer)] { onAnswer(std::nullopt); });
    }

    QPointer<Messenger> messenger;
    QString channel;
    AnswerCallback onAnswer;
    bool answered = false;
};

Messenger::Reply::Reply(std::shared_ptr<State> state)
    : state_(std::move(state))
{
}

bool Messenger::Reply::send(QByteArray reply) const
{
    return answer(std::move(reply));
}

bool Messenger::Reply::sendNothing() const
{
    return answer(std::nullopt);
}

bool Messenger::Reply::answer(std::optional<QByteArray> reply) const
{
    if (state_->answered) {
        qCWarning(channelLog) << "Ignored a second answer on channel" << state_->channel;
        return false;
    }
    // Set even when the sender wants no answer, so that isAnswered() is right and a second answer
    // is refused.
    state_->answered = true;
    if (state_->messenger && state_->onAnswer) {
        state_->messenger->post(
            [onAnswer = std::move(state_->onAnswer), reply = std::move(reply)] { onAnswer(reply); });
    }
    return true;
}

bool Messenger::Reply::isAnswered() const
{
    return state_->answered;
}

const QString& Messenger::Reply::channel() const
{
    return state_->channel;
}

Messenger::Messenger(QObject* parent)
    : QObject(parent)
{
}

Messenger::~Messenger() = default;

Messenger::Registration Messenger::setHandler(Side receiver, const QString& channel, Handler handler)
{
    // Both sides draw from one counter, so overwriting a handler also makes the earlier owner's
    // number stale.
    const Registration registration = ++lastRegistration_;
    handlers(receiver).insert(channel, Registered{registration, std::move(handler)});
    return registration;
}

void Messenger::removeHandler(Side receiver, const QString& channel, Registration registration)
{
    // Protects a newer handler. If one owner registered as 4 and another then took the channel as
    // 5, removing with 4 changes nothing.
    if (isCurrent(receiver, channel, registration))
        handlers(receiver).remove(channel);
}

void Messenger::replaceHandler(Side receiver, const QString& channel, Registration& registration, Handler handler)
{
    if (handler) {
        registration = setHandler(receiver, channel, std::move(handler));
    } else {
        removeHandler(receiver, channel, registration);
        registration = 0;
    }
}

bool Messenger::isCurrent(Side receiver, const QString& channel, Registration registration) const
{
    const auto found = handlers(receiver).constFind(channel);
    return found != handlers(receiver).constEnd() && found->registration == registration;
}

void Messenger::send(Side sender, const QString& channel, QByteArray message, AnswerCallback onAnswer)
{
    const Side receiver = sender == Side::host ? Side::library : Side::host;
    // Capturing this is sound because post() queues the work on this object, and Qt discards
    // queued calls when their receiver is destroyed.
    post([this, receiver, channel, message = std::move(message), onAnswer = std::move(onAnswer)]() mutable {
        deliver(receiver, channel, message, std::move(onAnswer));
    });
}

void Messenger::deliver(Side receiver, const QString& channel, const QByteArray& message, AnswerCallback onAnswer)
{
    // Looked up at delivery and not at sending, so a handler registered between the two still gets
    // the message.
    const auto found = handlers(receiver).constFind(channel);
    if (found == handlers(receiver).constEnd()) {
        // Called directly, since delivery already runs on a later turn than send().
        if (onAnswer)
            onAnswer(std::nullopt);
        return;
    }
    // A copy: the handler may replace or remove itself while it runs.
    const Handler handler = found->handler;
    handler(message, Reply(std::make_shared<Reply::State>(this, channel, std::move(onAnswer))));
}

void Messenger::post(std::function<void()> work)
{
    // A queued connection defers the work even on the same thread, so a callback does not run
    // inside the code that sent or answered. The catch keeps exceptions out of Qt's event loop,
    // which does not support them passing through.
    QMetaObject::invokeMethod(
        this,
        [work = std::move(work)] {
            try {
                work();
            } catch (...) {
                qCWarning(channelLog) << "A channel callback failed:" << describeCurrentException();
            }
        },
        Qt::QueuedConnection);
}

} // namespace kelmora::engine
