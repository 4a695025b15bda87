#pragma once

#include "engine/channel_errors.h"
#include "engine/channel_value.h"
#include "engine/host_method_channel.h"
#include "engine/messenger.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace kelmora::engine {

// The host's way to send events to one listening of the library. Copyable; every copy stops
// sending when the library cancels, listens anew or the stream has ended: events sent then
// are dropped.
class EventSink {
public:
    // Throw an ArgumentError when the value cannot be carried.
    void success(const ChannelValue& event) const;
    void error(const QString& code, const std::optional<QString>& message = std::nullopt,
               const ChannelValue& details = {}) const;
    // Ends the stream: the library's listener is told and this sink goes quiet.
    void endOfStream() const;
    bool isActive() const;

private:
    friend class HostEventChannel;
    struct State;
    explicit EventSink(std::shared_ptr<State> state);
    void send(QByteArray envelope) const;

    std::shared_ptr<State> state_;
};

// What the host does when the library listens to and cancels an event stream.
struct StreamHandler {
    // Starts sending through the sink; answering an error refuses the listening (the sink
    // then stays quiet and the library's listener gets the error).
    std::function<std::optional<ChannelError>(EventSink sink)> onListen;
    // The library cancelled (or listened anew, which cancels the previous listening first).
    std::function<void()> onCancel;
};

// The host's side of a named event channel.
class HostEventChannel {
public:
    HostEventChannel(Messenger& messenger, QString name);
    ~HostEventChannel();
    HostEventChannel(const HostEventChannel&) = delete;
    HostEventChannel& operator=(const HostEventChannel&) = delete;

    const QString& name() const noexcept { return methods_.name(); }

    // Sets the stream handler; without onListen every listening is answered as having no
    // handler. Either way the current listening, if any, gets no more events.
    void setStreamHandler(StreamHandler handler);
    bool isListening() const;

private:
    struct Stream;

    HostMethodChannel methods_;
    std::shared_ptr<Stream> stream_;
};

} // namespace kelmora::engine
