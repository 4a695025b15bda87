/*
 * Keeps the turns in chunks that are all full except perhaps the last, so an index splits into a
 * chunk and a place within it by division. Changes never touch a chunk another list holds: append
 * goes through ownLastChunk, which copies a shared or packed chunk first, and replace puts a new
 * chunk in the old one's place.
 */
#include "app/core/model/turn_list.h"

#include "app/core/model/conversation_turn.h"

namespace kelmora {

TurnList::TurnList(std::initializer_list<ConversationTurn> turns)
{
    for (const ConversationTurn& turn : turns)
        append(turn);
}

qsizetype TurnList::size() const noexcept
{
    // Three chunks with 5 turns in the last give 2 * 64 + 5 = 133.
    return chunks_.isEmpty() ? 0 : (chunks_.size() - 1) * chunkCapacity + chunks_.last()->size();
}

const ConversationTurn& TurnList::operator[](qsizetype index) const
{
    Q_ASSERT(index >= 0 && index < size());
    return (*chunks_[index / chunkCapacity])[index % chunkCapacity];
}

namespace {

// A chunk of this list's own, with room for a full chunk.
std::shared_ptr<TurnChunk> chunkWith(TurnChunk::Turns turns)
{
    turns.reserve(TurnList::chunkCapacity);
    return std::make_shared<TurnChunk>(std::move(turns));
}

} // namespace

TurnList::Chunk& TurnList::ownLastChunk()
{
    std::shared_ptr<const Chunk>& last = chunks_.last();
    if (last.use_count() > 1 || last->isPacked())
        last = chunkWith(*last->readOnce());
    // Every chunk that is not packed is made here or by replace, and this list is its only holder now.
    return const_cast<Chunk&>(*last);
}

void TurnList::append(ConversationTurn turn)
{
    // A full last chunk gets a successor first, so ownLastChunk finds a chunk with room.
    if (chunks_.isEmpty() || chunks_.last()->size() == chunkCapacity)
        chunks_.append(chunkWith({}));
    ownLastChunk().append(std::move(turn));
}

void TurnList::appendPacking(ConversationTurn turn, const TurnPacking& packing)
{
    append(std::move(turn));
    std::shared_ptr<const Chunk>& last = chunks_.last();
    // Only a full chunk is packed, because the next append would have to unpack a part-filled one.
    if (last->size() == chunkCapacity && packing.carries(last->turns()))
        last = TurnChunk::packed(last->turns(), packing);
}

TurnList TurnList::ofChunks(QList<std::shared_ptr<const Chunk>> chunks)
{
    TurnList list;
    list.chunks_ = std::move(chunks);
    return list;
}

void TurnList::append(TurnList tail)
{
    Q_ASSERT(size() % chunkCapacity == 0);
    chunks_.append(std::move(tail.chunks_));
}

TurnList TurnList::sliced(qsizetype start) const
{
    Q_ASSERT(start >= 0 && start <= size());
    TurnList tail;
    // Copied turn by turn, since `start` may fall inside a chunk and chunks must be full from the
    // front.
    for (qsizetype index = start; index < size(); ++index)
        tail.append((*this)[index]);
    return tail;
}

void TurnList::replace(qsizetype index, ConversationTurn turn)
{
    Q_ASSERT(index >= 0 && index < size());
    std::shared_ptr<const Chunk>& chunk = chunks_[index / chunkCapacity];
    TurnChunk::Turns turns = *chunk->readOnce();
    turns[std::size_t(index % chunkCapacity)] = std::move(turn);
    chunk = chunkWith(std::move(turns));
}

} // namespace kelmora
