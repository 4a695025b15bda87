#pragma once

#include "app/core/state/application_data_reader.h"
#include "app/core/state/application_data_writer.h"
#include "base/json.h"

#include <QtGlobal>

namespace kelmora {

// The application data file, version 5: one compact JSON object with a fixed key order and a
// final line feed, UTF-8 with non-ASCII characters as they are. Written by
// application_data_writer.h, read by application_data_reader.h.
inline constexpr qint64 applicationDataVersion = 5;

} // namespace kelmora
