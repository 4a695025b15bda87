/*
 * Tests the list that holds a conversation's turns in chunks, which copies share until one of them
 * changes and which can be packed into bytes. Helpers build turns from running numbers, so an id
 * reveals both order and content. The sized suite runs the same checks on lists filled by append
 * and by appendPacking. The packing tests look at the chunks directly, and there the order of the
 * checks matters, because reading a turn through the list unpacks its chunk.
 */
#include "app/core/model/conversation_turn.h"

#include <QDataStream>
#include <QIODevice>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <thread>
#include <tuple>
#include <vector>

namespace kelmora::test {
namespace {

using namespace Qt::StringLiterals;

// Numbers start at 1 while indexes start at 0, so index i holds turn-(i + 1).
ConversationTurn turnNumber(qsizetype number)
{
    return ConversationTurn{.id = u"turn-%1"_s.arg(number), .userMessage = u"Message %1"_s.arg(number)};
}

// The two members the tests' turns have, each text as its UTF-16 units.
QByteArray packIdsAndMessages(const std::vector<ConversationTurn>& turns)
{
    QByteArray packed;
    QDataStream out(&packed, QIODevice::WriteOnly);
    // No count is written; unpacking reads pairs until the bytes run out.
    for (const ConversationTurn& turn : turns)
        out << turn.id << turn.userMessage;
    return packed;
}

std::vector<ConversationTurn> unpackIdsAndMessages(QByteArrayView packed)
{
    // The stream reads from this array, so the array has to live as long as the stream does.
    const QByteArray bytes = packed.toByteArray();
    QDataStream in(bytes);
    std::vector<ConversationTurn> turns;
    while (!in.atEnd()) {
        ConversationTurn turn;
        in >> turn.id >> turn.userMessage;
        turns.push_back(std::move(turn));
    }
    return turns;
}

// Claims to carry any turn although it stores two members. That holds because turnNumber sets no
// others; a turn with more in it would lose the rest on unpacking.
const TurnPacking idsAndMessages{.pack = packIdsAndMessages,
                                 .unpack = unpackIdsAndMessages,
                                 .carries = [](const std::vector<ConversationTurn>&) { return true; }};
// Packs just as well but refuses each chunk it is asked about, which separates the refusal from a
// failure to pack.
const TurnPacking carryingNothing{.pack = packIdsAndMessages,
                                  .unpack = unpackIdsAndMessages,
                                  .carries = [](const std::vector<ConversationTurn>&) { return false; }};

enum class Filling { appended, packed };

TurnList turnsUpTo(qsizetype count, Filling filling = Filling::appended)
{
    TurnList turns;
    for (qsizetype number = 1; number <= count; ++number) {
        if (filling == Filling::packed)
            turns.appendPacking(turnNumber(number), idsAndMessages);
        else
            turns.append(turnNumber(number));
    }
    return turns;
}

QStringList idsOf(const TurnList& turns)
{
    QStringList ids;
    for (const ConversationTurn& turn : turns)
        ids.append(turn.id);
    return ids;
}

QStringList expectedIds(qsizetype count)
{
    QStringList ids;
    for (qsizetype number = 1; number <= count; ++number)
        ids.append(u"turn-%1"_s.arg(number));
    return ids;
}

constexpr qsizetype chunk = TurnList::chunkCapacity;

// Every size, filled by append and by appendPacking.
class TurnListSizesTest : public ::testing::TestWithParam<std::tuple<qsizetype, Filling>> {
protected:
    qsizetype count() const { return std::get<0>(GetParam()); }
    TurnList filled(qsizetype count) const { return turnsUpTo(count, std::get<1>(GetParam())); }
};

TEST_P(TurnListSizesTest, ReadsInOrderForwardBackwardAndByIndex)
{
    // The local variable hides the method of the same name, so this-> is needed to call it.
    const qsizetype count = this->count();
    const TurnList turns = filled(count);
    ASSERT_EQ(turns.size(), count);
    EXPECT_EQ(turns.isEmpty(), count == 0);
    EXPECT_EQ(idsOf(turns), expectedIds(count));
    QStringList backwards;
    std::transform(turns.crbegin(), turns.crend(), std::back_inserter(backwards),
                   [](const ConversationTurn& turn) { return turn.id; });
    // Turned round again, so that one expected list serves both directions.
    std::reverse(backwards.begin(), backwards.end());
    EXPECT_EQ(backwards, expectedIds(count));
    for (qsizetype i = 0; i < count; ++i)
        ASSERT_EQ(turns[i].id, u"turn-%1"_s.arg(i + 1));
    EXPECT_EQ(turns.end() - turns.begin(), count);
    // Rounds up: chunk turns need one chunk, chunk + 1 need two, and an empty list has none.
    EXPECT_EQ(turns.chunks().size(), (count + chunk - 1) / chunk);
}

// A copy changed afterwards leaves the original as it was, and shares every chunk it did not touch.
TEST_P(TurnListSizesTest, ChangedCopiesShareAllButOneChunk)
{
    const qsizetype count = this->count();
    const TurnList original = filled(count);

    TurnList appended = original;
    appended.append(turnNumber(count + 1));
    EXPECT_EQ(idsOf(original), expectedIds(count));
    EXPECT_EQ(idsOf(appended), expectedIds(count + 1));
    // Only chunks that were full before the append must be shared. A partly filled last chunk
    // takes the new turn, so it may differ.
    const qsizetype fullChunks = count / chunk;
    for (qsizetype i = 0; i < fullChunks; ++i)
        EXPECT_EQ(appended.chunks()[i], original.chunks()[i]) << "chunk " << i;

    // An empty list has no turn to replace.
    if (count == 0)
        return;
    TurnList replaced = original;
    const qsizetype middle = count / 2;
    ConversationTurn changed = original[middle];
    changed.userMessage = u"Changed"_s;
    replaced.replace(middle, changed);
    EXPECT_EQ(original[middle].userMessage, u"Message %1"_s.arg(middle + 1));
    EXPECT_EQ(replaced[middle].userMessage, u"Changed"_s);
    EXPECT_EQ(idsOf(replaced), expectedIds(count));
    // Compares the chunk pointers, not their turns: each is the same object in both lists except
    // the one that holds the replaced turn.
    for (qsizetype i = 0; i < original.chunks().size(); ++i)
        EXPECT_EQ(replaced.chunks()[i] == original.chunks()[i], i != middle / chunk) << "chunk " << i;
}

// The sizes sit on both sides of a chunk's border, with an empty list and one of several chunks
// besides. Each runs with both fillings.
INSTANTIATE_TEST_SUITE_P(Sizes, TurnListSizesTest,
                         ::testing::Combine(::testing::Values(0, 1, chunk - 1, chunk, chunk + 1, 3 * chunk + 5),
                                            ::testing::Values(Filling::appended, Filling::packed)));

// Two copies appending after the same point each keep their own turn.
TEST(TurnListTest, CopiesAppendingFromOnePointStayApart)
{
    // Leaves room in the last chunk, so both copies want to put their turn into the same next
    // place.
    const TurnList base = turnsUpTo(chunk + 3);
    TurnList left = base;
    TurnList right = base;
    left.append(ConversationTurn{.id = u"left"_s});
    right.append(ConversationTurn{.id = u"right"_s});
    right.append(ConversationTurn{.id = u"right-2"_s});
    EXPECT_EQ(base.size(), chunk + 3);
    EXPECT_EQ(left.back().id, u"left"_s);
    EXPECT_EQ(right[chunk + 3].id, u"right"_s);
    EXPECT_EQ(right.back().id, u"right-2"_s);
}

std::vector<bool> packedChunksOf(const TurnList& turns)
{
    std::vector<bool> packed;
    for (const auto& chunk : turns.chunks())
        packed.push_back(chunk->isPacked());
    return packed;
}

// Only the chunks appendPacking fills are packed; a read unpacks a chunk for good, a read once
// leaves it packed.
TEST(TurnListPackingTest, FullChunksStayPackedUntilTheirFirstRead)
{
    const TurnList turns = turnsUpTo(2 * chunk + 1, Filling::packed);
    // The third chunk holds one turn and is not full, so it is not packed yet.
    EXPECT_EQ(packedChunksOf(turns), (std::vector<bool>{true, true, false}));

    // readOnce returns the turns for the caller to hold, without storing them in the chunk.
    const auto once = turns.chunks()[1]->readOnce();
    ASSERT_EQ(qsizetype(once->size()), chunk);
    EXPECT_EQ(once->back().id, u"turn-%1"_s.arg(2 * chunk));
    EXPECT_EQ(packedChunksOf(turns), (std::vector<bool>{true, true, false}));

    // Index chunk + 2 lies in the second chunk, so this read unpacks that one and leaves the first
    // packed.
    EXPECT_EQ(turns[chunk + 2].userMessage, u"Message %1"_s.arg(chunk + 3));
    EXPECT_EQ(packedChunksOf(turns), (std::vector<bool>{true, false, false}));
    // Once a chunk is unpacked, readOnce hands out the chunk's own turns and makes no second set.
    EXPECT_EQ(turns.chunks()[1]->readOnce().get(), &turns.chunks()[1]->turns());
}

// A changed copy of a packed list never touches the chunks the original holds.
TEST(TurnListPackingTest, ChangingACopyLeavesThePackedOriginal)
{
    const TurnList original = turnsUpTo(2 * chunk, Filling::packed);
    TurnList changed = original;
    changed.replace(3, ConversationTurn{.id = u"turn-4"_s, .userMessage = u"Changed"_s});
    changed.append(turnNumber(2 * chunk + 1));

    // Has to come before the reads below: original[3] unpacks the first chunk, and idsOf(changed)
    // unpacks the second, which both lists share.
    EXPECT_EQ(packedChunksOf(original), (std::vector<bool>{true, true}));
    EXPECT_EQ(changed.chunks()[1], original.chunks()[1]);
    EXPECT_EQ(changed[3].userMessage, u"Changed"_s);
    EXPECT_EQ(original[3].userMessage, u"Message 4"_s);
    EXPECT_EQ(idsOf(changed), expectedIds(2 * chunk + 1));
}

// A packing that does not carry a chunk's turns leaves the chunk as it is.
TEST(TurnListPackingTest, AChunkThePackingCannotCarryStaysUnpacked)
{
    TurnList turns;
    // The first chunk is filled wholly with the packing that carries its turns, the second wholly
    // with the one that refuses.
    for (qsizetype number = 1; number <= 2 * chunk; ++number)
        turns.appendPacking(turnNumber(number), number <= chunk ? idsAndMessages : carryingNothing);
    // Checked before idsOf, whose reads would unpack the first chunk.
    EXPECT_EQ(packedChunksOf(turns), (std::vector<bool>{true, false}));
    EXPECT_EQ(idsOf(turns), expectedIds(2 * chunk));
}

// Threads that read a packed chunk first at the same time all see the one set of turns.
TEST(TurnListPackingTest, ThreadsReadingFirstTogetherShareOneUnpacking)
{
    const TurnList turns = turnsUpTo(chunk, Filling::packed);
    constexpr int readers = 8;
    std::vector<const ConversationTurn*> seen(readers);
    std::vector<std::thread> threads;
    // Each thread writes a slot of its own, so the vector needs no lock.
    for (int reader = 0; reader < readers; ++reader)
        threads.emplace_back([&turns, &seen, reader] { seen[std::size_t(reader)] = &turns[chunk / 2]; });
    for (std::thread& thread : threads)
        thread.join();
    // Equal addresses show that no reader was left with a set of turns that another reader's
    // unpacking replaced.
    for (const ConversationTurn* turn : seen)
        EXPECT_EQ(turn, &turns[chunk / 2]);
    EXPECT_EQ(turns[chunk / 2].id, u"turn-%1"_s.arg(chunk / 2 + 1));
}

} // namespace
} // namespace kelmora::test
