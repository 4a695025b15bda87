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
    return chunks_.isEmpty() ? 0 : (chunks_.size() - 1) * chunkCapacity + qsizetype(chunks_.last()->size());
}

const ConversationTurn& TurnList::operator[](qsizetype index) const
{
    Q_ASSERT(index >= 0 && index < size());
    return (*chunks_[index / chunkCapacity])[std::size_t(index % chunkCapacity)];
}

TurnList::Chunk& TurnList::ownLastChunk()
{
    std::shared_ptr<const Chunk>& last = chunks_.last();
    if (last.use_count() > 1) {
        auto copy = std::make_shared<Chunk>();
        copy->reserve(chunkCapacity);
        copy->insert(copy->end(), last->begin(), last->end());
        last = std::move(copy);
    }
    // Every chunk is made here as a mutable vector, and this list is its only holder now.
    return const_cast<Chunk&>(*last);
}

void TurnList::append(ConversationTurn turn)
{
    if (chunks_.isEmpty() || qsizetype(chunks_.last()->size()) == chunkCapacity) {
        auto chunk = std::make_shared<Chunk>();
        chunk->reserve(chunkCapacity);
        chunks_.append(std::move(chunk));
    }
    ownLastChunk().push_back(std::move(turn));
}

TurnList TurnList::sliced(qsizetype start) const
{
    Q_ASSERT(start >= 0 && start <= size());
    TurnList tail;
    for (qsizetype index = start; index < size(); ++index)
        tail.append((*this)[index]);
    return tail;
}

void TurnList::replace(qsizetype index, ConversationTurn turn)
{
    Q_ASSERT(index >= 0 && index < size());
    std::shared_ptr<const Chunk>& chunk = chunks_[index / chunkCapacity];
    auto copy = std::make_shared<Chunk>(*chunk);
    (*copy)[std::size_t(index % chunkCapacity)] = std::move(turn);
    chunk = std::move(copy);
}

} // namespace kelmora
