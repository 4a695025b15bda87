#include "app/core/model/conversation_turn.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

namespace kelmora {
namespace {

using namespace Qt::StringLiterals;

ConversationTurn turnNumber(qsizetype number)
{
    return ConversationTurn{.id = u"turn-%1"_s.arg(number), .userMessage = u"Message %1"_s.arg(number)};
}

TurnList turnsUpTo(qsizetype count)
{
    TurnList turns;
    for (qsizetype number = 1; number <= count; ++number)
        turns.append(turnNumber(number));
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

class TurnListSizesTest : public ::testing::TestWithParam<qsizetype> { };

TEST_P(TurnListSizesTest, ReadsInOrderForwardBackwardAndByIndex)
{
    const qsizetype count = GetParam();
    const TurnList turns = turnsUpTo(count);
    ASSERT_EQ(turns.size(), count);
    EXPECT_EQ(turns.isEmpty(), count == 0);
    EXPECT_EQ(idsOf(turns), expectedIds(count));
    QStringList backwards;
    std::transform(turns.crbegin(), turns.crend(), std::back_inserter(backwards),
                   [](const ConversationTurn& turn) { return turn.id; });
    std::reverse(backwards.begin(), backwards.end());
    EXPECT_EQ(backwards, expectedIds(count));
    for (qsizetype i = 0; i < count; ++i)
        ASSERT_EQ(turns[i].id, u"turn-%1"_s.arg(i + 1));
    EXPECT_EQ(turns.end() - turns.begin(), count);
    EXPECT_EQ(turns.chunks().size(), (count + chunk - 1) / chunk);
}

// A copy changed afterwards leaves the original as it was, and shares every chunk it did not touch.
TEST_P(TurnListSizesTest, ChangedCopiesShareAllButOneChunk)
{
    const qsizetype count = GetParam();
    const TurnList original = turnsUpTo(count);

    TurnList appended = original;
    appended.append(turnNumber(count + 1));
    EXPECT_EQ(idsOf(original), expectedIds(count));
    EXPECT_EQ(idsOf(appended), expectedIds(count + 1));
    const qsizetype fullChunks = count / chunk;
    for (qsizetype i = 0; i < fullChunks; ++i)
        EXPECT_EQ(appended.chunks()[i], original.chunks()[i]) << "chunk " << i;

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
    for (qsizetype i = 0; i < original.chunks().size(); ++i)
        EXPECT_EQ(replaced.chunks()[i] == original.chunks()[i], i != middle / chunk) << "chunk " << i;
}

INSTANTIATE_TEST_SUITE_P(Sizes, TurnListSizesTest, ::testing::Values(0, 1, chunk - 1, chunk, chunk + 1, 3 * chunk + 5));

// Two copies appending after the same point each keep their own turn.
TEST(TurnListTest, CopiesAppendingFromOnePointStayApart)
{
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

} // namespace
} // namespace kelmora
