#include "engine/channel_text.h"

#include "base/text.h"

namespace kelmora::engine {

std::optional<QString> nonBlankText(const ChannelValue& map, const QString& key)
{
    if (!map.isMap())
        return std::nullopt;
    const ChannelValue value = map.value(key);
    if (!value.isString())
        return std::nullopt;
    QString trimmed = text::trim(value.toString());
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

} // namespace kelmora::engine
