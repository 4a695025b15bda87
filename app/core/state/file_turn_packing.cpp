#include "app/core/state/file_turn_packing.h"

#include "app/core/model/conversation_turn.h"
#include "app/core/state/application_data_reader.h"
#include "app/core/state/application_data_writer.h"

#include <algorithm>

namespace kelmora {

namespace {

// A member added to these types must be written and read by the file's codec too, or a packed
// chunk would lose it; their sizes stand guard.
static_assert(sizeof(ConversationTurn) == 464, "write and read the new member of ConversationTurn");
static_assert(sizeof(TutorReply) == 376, "write and read the new member of TutorReply");
static_assert(sizeof(DialectDifference) == 112, "write and read the new member of DialectDifference");
static_assert(sizeof(TopicNotes) == 104, "write and read the new member of TopicNotes");

bool keepsItsCorrectionKind(const ConversationTurn& turn)
{
    const TutorReply& reply = turn.tutorReply;
    return reply.correctionEnglishForm
        || reply.correctionKind.value_or(CorrectionKind::grammar) == CorrectionKind::grammar;
}

bool carriesAll(const std::vector<ConversationTurn>& turns)
{
    return std::all_of(turns.begin(), turns.end(), keepsItsCorrectionKind);
}

} // namespace

const TurnPacking& fileTurnPacking()
{
    static const TurnPacking packing{
        .pack = encodedTurns,
        .unpack = decodeEncodedTurns,
        .carries = carriesAll,
    };
    return packing;
}

} // namespace kelmora
