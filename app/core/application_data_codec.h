#pragma once

#include "app/core/application_state.h"
#include "app/core/json.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>

namespace kelmora {

// The application data file, version 5: one compact JSON object with a fixed key order and a
// final line feed, UTF-8 with non-ASCII characters as they are.

// The file's bytes: the compact object and "\n", exactly as json::encode writes the same values.
// Costs that are not finite are written as 0.0, so that a file the app wrote always loads again.
QByteArray applicationDataBytes(const ApplicationState& state);

// The turn lists of a file's last save with their encoded text. States share the lists they did
// not change, so the next save of that file encodes only the conversations that changed. Not for
// concurrent use: one file's saves run one after another.
class EncodedConversations {
public:
    // The list as the file writes it (a JSON array): the text of the last save when it is that
    // very list, otherwise encoded now.
    QByteArrayView bytesFor(const TurnList& turns);
    // Forgets the lists not asked for since the last call.
    void keepOnlyUsed();

private:
    struct Encoded {
        TurnList turns; // holds the list, so its address names it while it is here
        QByteArray bytes;
        bool used = false;
    };
    QHash<const ConversationTurn*, Encoded> encoded_;
};

// The same bytes as applicationDataBytes(state), taking the conversations' text from `conversations`.
QByteArray applicationDataBytes(const ApplicationState& state, EncodedConversations& conversations);

// The state held by the file's bytes. Every damage is a FormatError whose text names the JSON
// path ("$.conversations must be a list"); nothing is half-read. Text that is not JSON (invalid
// UTF-8 included) is a json::ParseError "Application data is not valid JSON: " + json::decode's
// reason. A number too large for a double reads as a value that no check accepts (a cost of 0.0
// where costs are lenient), not as broken JSON.
ApplicationState decodeApplicationData(QByteArrayView bytes);

} // namespace kelmora
