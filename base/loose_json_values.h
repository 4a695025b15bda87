#pragma once

#include "base/json.h"

#include <QString>

#include <optional>
#include <string_view>

namespace kelmora {

// Readers for JSON values that may be anything; none of them fails.

// The member of an object, or a JSON null when the value is no object or lacks the key, so that
// absent and null read alike.
const json::Json& memberOrNull(const json::Json& object, std::string_view key);

// The text trimmed, when the value is text that is not blank; nothing otherwise.
std::optional<QString> nonBlankTrimmedText(const json::Json& value);

} // namespace kelmora
