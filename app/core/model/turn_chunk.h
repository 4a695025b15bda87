#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace kelmora {

struct ConversationTurn;

// How a chunk's turns are held packed: into bytes and back. `carries` tells the turns that come
// back exactly; a chunk of other turns is not packed.
struct TurnPacking {
    QByteArray (*pack)(const std::vector<ConversationTurn>& turns);
    std::vector<ConversationTurn> (*unpack)(QByteArrayView packed);
    bool (*carries)(const std::vector<ConversationTurn>& turns);
};

// A run of a conversation's turns, the unit TurnList shares between its copies. A chunk read from
// a file may be held packed; it is unpacked at its first read, once, on whichever thread reads it,
// and references to its turns stay valid while it lives.
class TurnChunk {
public:
    using Turns = std::vector<ConversationTurn>;

    explicit TurnChunk(Turns turns);
    // Holds the turns packed until they are read; the packing must carry them.
    static std::shared_ptr<const TurnChunk> packed(const Turns& turns, const TurnPacking& packing);
    // Holds `size` turns as `bytes` read from elsewhere, not yet known to be what the packing
    // writes for them: settleAsRead tells once they have been decoded.
    static std::shared_ptr<const TurnChunk> packedAsRead(QByteArray bytes, qsizetype size, const TurnPacking& packing);
    ~TurnChunk();

    qsizetype size() const noexcept { return size_; }
    bool isPacked() const noexcept { return !unpacked_.load(std::memory_order_acquire); }
    // Unpacks a packed chunk for good.
    const Turns& turns() const;
    const ConversationTurn& operator[](qsizetype index) const;
    // The turns for one reader, leaving a packed chunk packed (what a save reads once).
    std::shared_ptr<const Turns> readOnce() const;
    // The bytes while the chunk is held packed by `packing`, shared, not copied.
    std::optional<QByteArray> packedBytes(const TurnPacking& packing) const;

    // For a chunk made by packedAsRead, given its turns as decoded from those bytes: keeps the bytes
    // when the packing writes the same, else holds the packing's own bytes, or the turns themselves
    // when the packing does not carry them. What the chunk holds stays the same turns throughout.
    void settleAsRead(Turns decoded) const;

    // Only for the one holder of a chunk that is not packed.
    void append(ConversationTurn turn);

private:
    struct PackedTag { };
    TurnChunk(PackedTag, const Turns& turns, const TurnPacking& packing);
    TurnChunk(PackedTag, QByteArray bytes, qsizetype size, const TurnPacking& packing);

    qsizetype size_ = 0;
    const TurnPacking* packing_ = nullptr; // of the packed bytes
    mutable std::shared_ptr<Turns> turns_; // absent while packed
    mutable QByteArray packed_; // let go once unpacked
    mutable std::atomic<bool> unpacked_ = true;
    mutable std::mutex unpacking_;
};

} // namespace kelmora
