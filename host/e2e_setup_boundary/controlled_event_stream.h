#pragma once

#include "engine/channel_value.h"
#include "engine/host_event_channel.h"

#include <optional>

namespace kelmora::host {

// The stream handler of one event channel of the scripted twins: keeps the library's sink
// while it listens; what is sent while nobody listens is lost.
class ControlledEventStream {
public:
    // The handler to set on the event channel; it refers to this stream, which must outlive it.
    engine::StreamHandler handler();
    void send(const engine::ChannelValue& event) const;
    bool isListening() const { return sink_.has_value(); }

private:
    std::optional<engine::EventSink> sink_;
};

} // namespace kelmora::host
