#include "engine/channel_log.h"

namespace kelmora::engine {

Q_LOGGING_CATEGORY(channelLog, "kelmora.engine.channel")

} // namespace kelmora::engine
