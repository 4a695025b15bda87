#pragma once

#include "app/core/state/application_state.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>

#include <memory>
#include <vector>

namespace kelmora {

// The file's bytes: the compact object and "\n", exactly as json::encode writes the same values.
// Costs that are not finite are written as 0.0, so that a file the app wrote always loads again.
QByteArray applicationDataBytes(const ApplicationState& state);

// Turns as the file writes them inside their list, separated by commas.
QByteArray encodedTurns(const std::vector<ConversationTurn>& turns);

// The chunks of turn lists (TurnList::chunks) of a file's last save with their encoded text.
// States share the chunks they did not change, so the next save of that file encodes only the
// chunks that changed: one for an appended or replaced turn. Not for concurrent use: one file's
// saves run one after another.
class EncodedConversations {
public:
    // The chunk's encodedTurns: the text of an earlier save while the chunk is held here, or of
    // the file it was read from while it is held packed, otherwise encoded now.
    QByteArrayView bytesFor(const std::shared_ptr<const TurnList::Chunk>& chunk);
    // Forgets the chunks not asked for since the last call.
    void keepOnlyUsed();

private:
    struct Encoded {
        std::shared_ptr<const TurnList::Chunk> chunk; // holds the chunk, so its address names it while here
        QByteArray bytes;
        bool used = false;
    };
    QHash<const TurnList::Chunk*, Encoded> encoded_;
};

// A file's bytes as pieces to be written one after another: the ones the writer made itself and
// views of chunk texts held by an EncodedConversations, valid until its next save.
struct ApplicationDataPieces {
    std::vector<QByteArray> own;
    std::vector<QByteArrayView> pieces;

    QByteArray joined() const;
};

// The same bytes as applicationDataBytes(state), the conversations' chunks taken from `conversations`.
ApplicationDataPieces applicationDataPieces(const ApplicationState& state, EncodedConversations& conversations);

} // namespace kelmora
