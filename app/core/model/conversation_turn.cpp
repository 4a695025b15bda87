#include "app/core/model/conversation_turn.h"

#include <algorithm>

namespace kelmora {

ConversationTurn ConversationTurn::dialectChangeMarker(QString id, QString markerText)
{
    return ConversationTurn{.variantChange = std::move(markerText), .id = std::move(id)};
}

qsizetype exchangeTurnCount(const TurnList& turns) noexcept
{
    return std::count_if(turns.cbegin(), turns.cend(),
                         [](const ConversationTurn& turn) { return !turn.isDialectChangeMarker(); });
}

} // namespace kelmora
