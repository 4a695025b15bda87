#pragma once

#include "engine/channel_value.h"

#include <QString>

#include <optional>

namespace kelmora::engine {

// The text under `key` of a map, trimmed, when it is a text that is not empty after trimming;
// nothing for any other value.
std::optional<QString> nonBlankText(const ChannelValue& map, const QString& key);

} // namespace kelmora::engine
