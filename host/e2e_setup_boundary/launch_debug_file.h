#pragma once

#include "host/application/command_line.h"

#include <QString>

#include <optional>

namespace kelmora::host {

// The launch-debug map of an automated visual capture: the JSON object in the file named by
// "--launch-debug=", handed to the library as compact JSON text. Read once, before the event
// loop runs. None without the switch; a file that cannot be read or holds no JSON object is
// none too, and its reason goes to stderr, so the program runs on without a map.
std::optional<QString> readLaunchDebugFile(const CommandLine& commandLine);

} // namespace kelmora::host
