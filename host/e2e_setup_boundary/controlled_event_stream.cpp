/*
 * Passes events to the sink that the listen callback stored; cancelling clears that sink, and a
 * send without one has no effect.
 */
#include "host/e2e_setup_boundary/controlled_event_stream.h"

namespace kelmora::host {

engine::StreamHandler ControlledEventStream::handler()
{
    return engine::StreamHandler{
        .onListen = [this](engine::EventSink sink) -> std::optional<engine::ChannelError> {
            sink_ = std::move(sink);
            return std::nullopt;
        },
        .onCancel = [this] { sink_.reset(); },
    };
}

void ControlledEventStream::send(const engine::ChannelValue& event) const
{
    if (sink_)
        sink_->success(event);
}

} // namespace kelmora::host
