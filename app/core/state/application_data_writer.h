#pragma once

#include "app/core/state/application_state.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>

namespace kelmora {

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

} // namespace kelmora
