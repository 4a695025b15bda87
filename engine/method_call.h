#pragma once

#include "engine/channel_value.h"

namespace kelmora::engine {

// One call on a method channel: the method's name and its one argument value (usually a map,
// sometimes a bare value, null for none).
struct MethodCall {
    QString method;
    ChannelValue arguments;

    friend bool operator==(const MethodCall&, const MethodCall&) = default;
};

} // namespace kelmora::engine
