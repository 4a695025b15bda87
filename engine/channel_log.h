#pragma once

#include <QLoggingCategory>

namespace kelmora::engine {

// What the channels log: answers given twice, replies dropped unanswered, failures caught
// before they could reach the event loop.
Q_DECLARE_LOGGING_CATEGORY(channelLog)

} // namespace kelmora::engine
