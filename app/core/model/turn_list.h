#pragma once

#include "app/core/model/turn_chunk.h"

#include <QList>

#include <initializer_list>
#include <iterator>
#include <memory>
#include <vector>

namespace kelmora {

struct ConversationTurn;

// The turns of a conversation, oldest first: a value whose copies share immutable chunks of at
// most `chunkCapacity` turns, so copying, reading, appending and replacing one turn cost the same
// at any length. An append or a replacement copies at most one chunk and the list of chunks; a
// list that holds a chunk alone appends to it in place. Chunks are never changed once another
// list holds them, so lists may be read on any thread while copies change on another. Chunks
// filled by appendPacking are held packed until their first read (turn_chunk.h).
class TurnList {
public:
    static constexpr qsizetype chunkCapacity = 64;
    using Chunk = TurnChunk;

    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = ConversationTurn;
        using difference_type = qsizetype;
        using pointer = const ConversationTurn*;
        using reference = const ConversationTurn&;

        const_iterator() = default;
        reference operator*() const { return (*list_)[index_]; }
        pointer operator->() const { return &(*list_)[index_]; }
        reference operator[](difference_type offset) const { return (*list_)[index_ + offset]; }
        const_iterator& operator++() { return ++index_, *this; }
        const_iterator operator++(int) { return {list_, index_++}; }
        const_iterator& operator--() { return --index_, *this; }
        const_iterator operator--(int) { return {list_, index_--}; }
        const_iterator& operator+=(difference_type offset) { return index_ += offset, *this; }
        const_iterator& operator-=(difference_type offset) { return index_ -= offset, *this; }
        friend const_iterator operator+(const_iterator at, difference_type offset) { return at += offset; }
        friend const_iterator operator+(difference_type offset, const_iterator at) { return at += offset; }
        friend const_iterator operator-(const_iterator at, difference_type offset) { return at -= offset; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b)
        {
            return a.index_ - b.index_;
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.index_ == b.index_; }
        friend auto operator<=>(const const_iterator& a, const const_iterator& b) { return a.index_ <=> b.index_; }

    private:
        friend class TurnList;
        const_iterator(const TurnList* list, qsizetype index)
            : list_(list)
            , index_(index)
        {
        }
        const TurnList* list_ = nullptr;
        qsizetype index_ = 0;
    };
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;

    TurnList() = default;
    TurnList(std::initializer_list<ConversationTurn> turns);
    // The turns of these chunks in order: every one but the last holds exactly `chunkCapacity`.
    static TurnList ofChunks(QList<std::shared_ptr<const Chunk>> chunks);

    qsizetype size() const noexcept;
    bool isEmpty() const noexcept { return chunks_.isEmpty(); }
    bool empty() const noexcept { return chunks_.isEmpty(); }

    const ConversationTurn& operator[](qsizetype index) const;
    const ConversationTurn& at(qsizetype index) const { return (*this)[index]; }
    const ConversationTurn& front() const { return (*this)[0]; }
    const ConversationTurn& first() const { return front(); }
    const ConversationTurn& back() const { return (*this)[size() - 1]; }
    const ConversationTurn& last() const { return back(); }

    const_iterator begin() const noexcept { return {this, 0}; }
    const_iterator end() const noexcept { return {this, size()}; }
    const_iterator cbegin() const noexcept { return begin(); }
    const_iterator cend() const noexcept { return end(); }
    const_reverse_iterator rbegin() const noexcept { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const noexcept { return const_reverse_iterator(begin()); }
    const_reverse_iterator crbegin() const noexcept { return rbegin(); }
    const_reverse_iterator crend() const noexcept { return rend(); }

    void append(ConversationTurn turn);
    // The same, packing each chunk this fills that `packing` carries: for a long list read in bulk
    // and then mostly left unread, such as a conversation loaded from the file.
    void appendPacking(ConversationTurn turn, const TurnPacking& packing);
    // The turns of `tail` after these, sharing its chunks; this list holds whole chunks only (its
    // size is a multiple of `chunkCapacity`).
    void append(TurnList tail);
    // The turns from `start` (0 <= start <= size()) to the end, as a list of their own.
    TurnList sliced(qsizetype start) const;
    // The turn at `index` replaced (0 <= index < size()).
    void replace(qsizetype index, ConversationTurn turn);

    // The chunks in order: every one but the last holds exactly `chunkCapacity` turns. A chunk's
    // address names its content for as long as it is held (the writer keeps encoded chunks by it).
    const QList<std::shared_ptr<const Chunk>>& chunks() const noexcept { return chunks_; }

private:
    // The last chunk, made this list's own first when another list holds it too or it is packed.
    Chunk& ownLastChunk();

    QList<std::shared_ptr<const Chunk>> chunks_; // never an empty chunk
};

} // namespace kelmora
