#pragma once

#include "app/core/state/application_state.h"
#include "base/json.h"

#include <QByteArray>
#include <QByteArrayView>

#include <memory>
#include <vector>

namespace kelmora {

// The state held by the file's bytes. Every damage is a FormatError whose text names the JSON
// path ("$.conversations must be a list"); nothing is half-read. Text that is not JSON (invalid
// UTF-8 included) is a json::ParseError "Application data is not valid JSON: " + json::decode's
// reason. A number too large for a double reads as a value that no check accepts (a cost of 0.0
// where costs are lenient), not as broken JSON.
ApplicationState decodeApplicationData(QByteArrayView bytes);
// The same, letting the bytes go as soon as they are parsed, so that a large file's text is never
// held beside the state it decodes to.
ApplicationState decodeApplicationDataReleasing(QByteArray bytes);
// The turns of encodedTurns' text (application_data_writer.h), which must be one.
std::vector<ConversationTurn> decodeEncodedTurns(QByteArrayView encoded);

} // namespace kelmora
