/*
 * Holds a run of turns either as a vector or as packed bytes, and moves from bytes to vector at
 * most once. The mutex guards that move and the bytes, while the atomic flag lets later readers
 * skip the lock. The size is stored apart, so asking for it never unpacks anything.
 */
#include "app/core/model/turn_chunk.h"

#include "app/core/model/conversation_turn.h"

namespace kelmora {

TurnChunk::TurnChunk(Turns turns)
    : size_(qsizetype(turns.size()))
    , turns_(std::make_shared<Turns>(std::move(turns)))
{
}

TurnChunk::TurnChunk(PackedTag, const Turns& turns, const TurnPacking& packing)
    : size_(qsizetype(turns.size()))
    , packing_(&packing)
    , packed_(packing.pack(turns))
    , unpacked_(false)
{
}

TurnChunk::TurnChunk(PackedTag, QByteArray bytes, qsizetype size, const TurnPacking& packing)
    : size_(size)
    , packing_(&packing)
    , packed_(std::move(bytes))
    , unpacked_(false)
{
}

std::shared_ptr<const TurnChunk> TurnChunk::packedAsRead(QByteArray bytes, qsizetype size, const TurnPacking& packing)
{
    // The constructor is private, which make_shared could not reach.
    return std::shared_ptr<const TurnChunk>(new TurnChunk(PackedTag{}, std::move(bytes), size, packing));
}

std::shared_ptr<const TurnChunk> TurnChunk::packed(const Turns& turns, const TurnPacking& packing)
{
    return std::shared_ptr<const TurnChunk>(new TurnChunk(PackedTag{}, turns, packing));
}

TurnChunk::~TurnChunk() = default;

const TurnChunk::Turns& TurnChunk::turns() const
{
    // The flag is tested again under the lock because another thread may have unpacked while this
    // one waited. The release store comes after turns_ is set, so a reader that sees true also
    // sees the finished vector.
    if (!unpacked_.load(std::memory_order_acquire)) {
        const std::lock_guard lock(unpacking_);
        if (!unpacked_.load(std::memory_order_relaxed)) {
            turns_ = std::make_shared<Turns>(packing_->unpack(packed_));
            packed_ = QByteArray();
            unpacked_.store(true, std::memory_order_release);
        }
    }
    return *turns_;
}

const ConversationTurn& TurnChunk::operator[](qsizetype index) const
{
    return turns()[std::size_t(index)];
}

std::shared_ptr<const TurnChunk::Turns> TurnChunk::readOnce() const
{
    QByteArray packed;
    {
        const std::lock_guard lock(unpacking_);
        if (unpacked_.load(std::memory_order_relaxed))
            return turns_;
        // The copy shares the bytes and keeps them alive if turns() lets go of packed_, so the
        // slow unpacking can run outside the lock.
        packed = packed_;
    }
    return std::make_shared<const Turns>(packing_->unpack(packed));
}

std::optional<QByteArray> TurnChunk::packedBytes(const TurnPacking& packing) const
{
    const std::lock_guard lock(unpacking_);
    // Packings are told apart by address, so an equal table elsewhere counts as a different one.
    if (unpacked_.load(std::memory_order_relaxed) || packing_ != &packing)
        return std::nullopt;
    return packed_;
}

void TurnChunk::settleAsRead(Turns decoded) const
{
    Q_ASSERT(qsizetype(decoded.size()) == size_);
    const bool carried = packing_->carries(decoded);
    // Packing happens before the lock is taken, so readers are not held up by it.
    QByteArray own = carried ? packing_->pack(decoded) : QByteArray();
    const std::lock_guard lock(unpacking_);
    if (unpacked_.load(std::memory_order_relaxed))
        return; // a reader decoded the same bytes meanwhile
    // Turns the packing cannot carry stay unpacked for good.
    if (!carried) {
        turns_ = std::make_shared<Turns>(std::move(decoded));
        packed_ = QByteArray();
        unpacked_.store(true, std::memory_order_release);
    } else if (own != packed_) {
        packed_ = std::move(own);
    }
}

void TurnChunk::append(ConversationTurn turn)
{
    Q_ASSERT(unpacked_.load(std::memory_order_relaxed));
    turns_->push_back(std::move(turn));
    ++size_;
}

} // namespace kelmora
