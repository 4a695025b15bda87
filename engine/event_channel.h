#pragma once

#include "engine/channel_errors.h"
#include "engine/channel_value.h"
#include "engine/messenger.h"

#include <QPointer>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace kelmora::engine {

// One listening to an event channel. Events, errors and the end of the stream arrive on later
// turns while it listens; nothing arrives after cancel(). Dropping the last reference cancels
// without waiting.
class EventSubscription : public std::enable_shared_from_this<EventSubscription> {
public:
    using EventHandler = std::function<void(const ChannelValue& event)>;
    using ErrorHandler = std::function<void(const ChannelError& error)>;
    using DoneHandler = std::function<void()>;

    ~EventSubscription();
    EventSubscription(const EventSubscription&) = delete;
    EventSubscription& operator=(const EventSubscription&) = delete;

    // Until cancelled, ended by the host, or replaced by a newer listening on the channel.
    bool isListening() const;

    // Stops the events at once and completes when the host has seen the cancellation. Safe to
    // call again (then it completes at once) and after the stream has ended.
    QCoro::Task<void> cancel();

private:
    friend class EventChannel;
    EventSubscription(Messenger& messenger, QString channel, EventHandler onEvent, ErrorHandler onError,
                      DoneHandler onDone);
    void start();
    void receiveListenAnswer(const std::optional<QByteArray>& reply);
    void receive(const QByteArray& message);
    // Stops listening; true when the host still has to be told.
    bool stopListening();

    QPointer<Messenger> messenger_;
    QString channel_;
    EventHandler onEvent_;
    ErrorHandler onError_;
    DoneHandler onDone_;
    Messenger::Registration registration_ = 0;
    bool listening_ = false;
};

// The library's side of a named event channel: the host sends events while the library
// listens. One listening per channel at a time: a newer one replaces the older.
class EventChannel {
public:
    EventChannel(Messenger& messenger, QString name);

    const QString& name() const noexcept { return name_; }

    // Listens at once. An error answered by the host to the listening itself goes to onError;
    // a channel without a handler on the host is logged.
    std::shared_ptr<EventSubscription> listen(EventSubscription::EventHandler onEvent,
                                              EventSubscription::ErrorHandler onError = {},
                                              EventSubscription::DoneHandler onDone = {}) const;

private:
    QPointer<Messenger> messenger_;
    QString name_;
};

} // namespace kelmora::engine
