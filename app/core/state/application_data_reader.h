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
// The turns a staged read (below) holds as their text in the file, unchecked: run() decodes them
// all, which lets each chunk keep that text when the file's writer writes the same (else it takes
// the writer's own), and checks the trainings' source turns. A damage throws the first
// failure in the file's order, whose text need not be the whole read's (read the file whole for
// that). Blocking: for a worker thread; the chunks stay readable meanwhile on any thread.
class HeldTurnsCheck {
public:
    struct Source {
        QString tutorId;
        QString turnId;
    };
    HeldTurnsCheck(const OrderedMap<TurnList>& conversations, std::vector<Source> sources);

    void run() const;

private:
    struct HeldChunk {
        QString tutorId;
        std::shared_ptr<const TurnList::Chunk> chunk;
    };
    std::vector<HeldChunk> chunks_;
    std::vector<Source> sources_;
};

struct StagedApplicationData {
    ApplicationState state;
    // Nothing when the whole file was read at once.
    std::shared_ptr<const HeldTurnsCheck> heldTurns;
};

// The state of the bytes in two stages, for a large file: at once everything but the turns of each
// conversation, which are held as their text in the file (the last chunk of each already read),
// then heldTurns->run(). A file the first stage cannot take as the app writes it (a key written twice,
// a damage it sees) is read whole, as decodeApplicationDataReleasing reads it, failures included.
StagedApplicationData decodeApplicationDataStaged(QByteArray bytes);
// The turns of encodedTurns' text (application_data_writer.h), which must be one.
std::vector<ConversationTurn> decodeEncodedTurns(QByteArrayView encoded);

} // namespace kelmora
