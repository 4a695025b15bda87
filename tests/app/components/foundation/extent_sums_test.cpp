/*
 * Compares ExtentSums, which answers running sums and the item at an offset, with a plain vector
 * that goes through the same changes. Random appends, sets and cuts are applied to both, and every
 * answer is checked after each step; a second test fixes the edge cases by hand.
 */
#include "app/components/foundation/extent_sums.h"

#include <gtest/gtest.h>

#include <numeric>
#include <random>
#include <vector>

namespace kelmora::ui {
namespace {

// Every answer checked against plain sums of the same extents, zero extents included.
void expectSameAsPlainSums(const ExtentSums& sums, const std::vector<int>& extents, int step)
{
    ASSERT_EQ(sums.size(), qsizetype(extents.size())) << step;
    int before = 0;
    for (size_t i = 0; i < extents.size(); ++i) {
        ASSERT_EQ(sums.before(qsizetype(i)), before) << step << " at " << i;
        before += extents[i];
    }
    ASSERT_EQ(sums.total(), before) << step;
    // The index one past the last item is valid here and gives the total.
    ASSERT_EQ(sums.before(sums.size()), before) << step;
    if (extents.empty())
        return;
    // Starts below zero and runs past the total, so offsets outside the list are covered on both
    // sides.
    for (int offset = -3; offset <= before + 3; ++offset) {
        // The last item whose sum before it is at most the offset.
        qsizetype expected = 0;
        int sum = 0;
        for (size_t i = 0; i < extents.size(); ++i) {
            // With zero extents several items share a sum and the last one wins: for {5, 0, 7} the
            // sums are 0, 5, 5, so offset 5 gives item 2.
            if (sum <= offset)
                expected = qsizetype(i);
            sum += extents[i];
        }
        ASSERT_EQ(sums.indexAt(offset), expected) << step << " at offset " << offset;
    }
}

TEST(ExtentSums, AppendsSetsAndCutsAsPlainSumsWould)
{
    // A fixed seed makes each run go through the same steps.
    std::mt19937 random(40);
    ExtentSums sums;
    std::vector<int> extents;
    for (int step = 0; step < 300; ++step) {
        const int action = int(random() % 10);
        // An empty list always appends, which also keeps the modulo by size() below from dividing
        // by zero.
        if (action < 6 || extents.empty()) {
            const int extent = int(random() % 4) == 0 ? 0 : int(random() % 50);
            sums.append(extent);
            extents.push_back(extent);
        } else if (action < 9) {
            const size_t index = random() % extents.size();
            const int extent = int(random() % 50);
            sums.set(qsizetype(index), extent);
            extents[index] = extent;
        } else {
            // Ranges from 0 to the full size, so a cut may empty the list or change nothing.
            const size_t count = random() % (extents.size() + 1);
            sums.truncate(qsizetype(count));
            extents.resize(count);
        }
        expectSameAsPlainSums(sums, extents, step);
    }
}

TEST(ExtentSums, AnEmptyRunAndOffsetsBeyondItsEnds)
{
    ExtentSums sums;
    EXPECT_EQ(sums.total(), 0);
    EXPECT_EQ(sums.indexAt(10), 0);
    sums.append(10);
    sums.append(20);
    EXPECT_EQ(sums.indexAt(-5), 0);
    EXPECT_EQ(sums.indexAt(9), 0);
    EXPECT_EQ(sums.indexAt(10), 1);
    EXPECT_EQ(sums.indexAt(500), 1);
}

} // namespace
} // namespace kelmora::ui
