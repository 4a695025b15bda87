/*
 * Checks that OrderedMap keeps its keys in insertion order through replacement, removal and
 * re-adding, and that copies do not share changes. The same tests run on maps filled to several
 * sizes, and the keys under test are added behind the filler.
 */
#include "base/ordered_map.h"

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

QStringList keysOf(const OrderedMap<int>& map)
{
    return map.keys();
}

// Small maps search their entries, large ones keep a hash; both must behave the same.
class OrderedMapTest : public ::testing::TestWithParam<int> {
protected:
    OrderedMap<int> filled() const
    {
        OrderedMap<int> map;
        // The filler keys are k0, k1 and so on, each with its number as value, so they cannot
        // clash with the keys the tests add.
        for (int i = 0; i < GetParam(); ++i)
            map.insertOrAssign(QStringLiteral("k%1").arg(i), i);
        return map;
    }
};

TEST_P(OrderedMapTest, ReplacingKeepsThePlaceAndReaddingGoesToTheEnd)
{
    OrderedMap<int> map = filled();
    map.insertOrAssign(QStringLiteral("a"), 1);
    map.insertOrAssign(QStringLiteral("b"), 2);
    map.insertOrAssign(QStringLiteral("a"), 3);
    ASSERT_EQ(*map.find(QStringLiteral("a")), 3);
    // Skipping the filler leaves just the keys added here. Replacing a did not move it behind b.
    EXPECT_EQ(keysOf(map).mid(GetParam()), (QStringList{"a", "b"}));

    ASSERT_TRUE(map.remove(QStringLiteral("a")));
    EXPECT_EQ(map.find(QStringLiteral("a")), nullptr);
    map.insertOrAssign(QStringLiteral("a"), 4);
    EXPECT_EQ(keysOf(map).mid(GetParam()), (QStringList{"b", "a"}));
    // Removing and re-adding a must not disturb the lookup of the entries before it.
    for (int i = 0; i < GetParam(); ++i)
        EXPECT_EQ(*map.find(QStringLiteral("k%1").arg(i)), i);
    EXPECT_FALSE(map.remove(QStringLiteral("missing")));
}

TEST_P(OrderedMapTest, CopiesAreIndependent)
{
    // with() returns a changed map and leaves the one it is called on as it was.
    const OrderedMap<int> original = filled().with(QStringLiteral("x"), 1);
    const OrderedMap<int> changed = original.with(QStringLiteral("x"), 2).with(QStringLiteral("y"), 3);
    EXPECT_EQ(*original.find(QStringLiteral("x")), 1);
    EXPECT_FALSE(original.contains(QStringLiteral("y")));
    EXPECT_EQ(*changed.find(QStringLiteral("x")), 2);
    EXPECT_EQ(changed.size(), original.size() + 1);
}

INSTANTIATE_TEST_SUITE_P(Sizes, OrderedMapTest, ::testing::Values(0, 15, 16, 40));

} // namespace
} // namespace kelmora::test
