#pragma once

#include "app/core/model/turn_list.h"

#include <utility>

namespace kelmora::test {

// A test's edit of one turn of an immutable list: the turn is copied, changed and put back.
template<typename Edit>
void editTurn(TurnList& turns, qsizetype index, Edit edit)
{
    ConversationTurn turn = turns[index];
    edit(turn);
    turns.replace(index, std::move(turn));
}

} // namespace kelmora::test
