#pragma once

#include "app/channels/contracts/external_capability_failure.h"
#include "engine/channel_value.h"

#include <QCoro/QCoroTask>

#include <exception>

namespace kelmora::engine {
class MethodChannel;
}

namespace kelmora {

// The one mapping of a host's channel error: its code, with the error kept as the cause.
ExternalCapabilityFailure hostPlatformFailure(const engine::ChannelError& error);

// A channel error becomes its ExternalCapabilityFailure; any other failure (a channel without
// handler, a format error) stays as it is.
std::exception_ptr mapChannelFailure(std::exception_ptr failure);

// Calls the host with the mapping applied to its failure.
QCoro::Task<engine::ChannelValue> invokeCapability(const engine::MethodChannel& channel, QString method,
                                                   engine::ChannelValue arguments = {});

} // namespace kelmora
