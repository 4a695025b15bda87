#pragma once

#include "base/json.h"

#include <QString>

namespace kelmora {

// The JSON object a model's text starts with (after tabs, line feeds, carriage returns and
// spaces); whatever follows its closing brace is ignored. A FormatError "The answer does not
// start with a JSON object.", "The JSON object in the answer is incomplete." or the parser's
// own when the object is no JSON.
json::Json decodeLeadingJsonObject(const QString& text);

} // namespace kelmora
