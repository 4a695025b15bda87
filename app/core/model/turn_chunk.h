#pragma once

#include <QByteArray>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace kelmora {

struct ConversationTurn;

// A run of a conversation's turns, the unit TurnList shares between its copies. A chunk read from
// a file may be held packed (packed_turns.h); it is unpacked at its first read, once, on whichever
// thread reads it, and references to its turns stay valid while it lives.
class TurnChunk {
public:
    using Turns = std::vector<ConversationTurn>;

    explicit TurnChunk(Turns turns);
    // Holds the turns packed until they are read.
    static std::shared_ptr<const TurnChunk> packed(const Turns& turns);
    ~TurnChunk();

    qsizetype size() const noexcept { return size_; }
    bool isPacked() const noexcept { return !unpacked_.load(std::memory_order_acquire); }
    // Unpacks a packed chunk for good.
    const Turns& turns() const;
    const ConversationTurn& operator[](qsizetype index) const;
    // The turns for one reader, leaving a packed chunk packed (what a save reads once).
    std::shared_ptr<const Turns> readOnce() const;

    // Only for the one holder of a chunk that is not packed.
    void append(ConversationTurn turn);

private:
    struct PackedTag { };
    TurnChunk(PackedTag, const Turns& turns);

    qsizetype size_ = 0;
    mutable std::shared_ptr<Turns> turns_; // absent while packed
    mutable QByteArray packed_; // let go once unpacked
    mutable std::atomic<bool> unpacked_ = true;
    mutable std::mutex unpacking_;
};

} // namespace kelmora
