/*
 * Checks the arithmetic and equality of model usage: counts add up member by member and stop at
 * the largest qint64, costs stay finite, and equal values hash alike.
 */
#include "app/core/model/model_usage.h"

#include <gtest/gtest.h>

#include <limits>
#include <unordered_set>

namespace kelmora::test {
namespace {

constexpr qint64 int64Max = std::numeric_limits<qint64>::max();

TEST(ModelUsageTest, AddsMemberByMember)
{
    const ModelUsage a{1, 2, 3, 0.25, 1};
    const ModelUsage b{10, 20, 30, 0.5, 0};
    EXPECT_EQ(a + b, (ModelUsage{11, 22, 33, 0.75, 1}));
    EXPECT_TRUE(ModelUsage::zero().isZero());
    EXPECT_FALSE((ModelUsage{0, 0, 0, 0.0, 1}).isZero());
    // Even the tiniest cost counts, so isZero must not use a tolerance.
    EXPECT_FALSE((ModelUsage{0, 0, 0, 1e-300, 0}).isZero());
}

TEST(ModelUsageTest, SumsSaturateInsteadOfWrapping)
{
    const ModelUsage huge{int64Max, int64Max - 1, int64Max, std::numeric_limits<double>::max(), int64Max};
    // int64Max - 1 plus 5 would overflow, which is undefined for signed integers; the sum stops at
    // int64Max.
    const ModelUsage sum = huge + ModelUsage{5, 5, 1, std::numeric_limits<double>::max(), 1};
    EXPECT_EQ(sum.cacheHitTokens, int64Max);
    EXPECT_EQ(sum.cacheMissTokens, int64Max);
    EXPECT_EQ(sum.completionTokens, int64Max);
    EXPECT_EQ(sum.unpricedCalls, int64Max);
    EXPECT_EQ(sum.costUsd, std::numeric_limits<double>::max());
}

TEST(ModelUsageTest, CostSumsStayFinite)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double infinity = std::numeric_limits<double>::infinity();
    // A NaN operand counts as 0, an infinite sum becomes the largest finite double of its sign,
    // and opposite infinities, whose sum is NaN, give 0.
    const struct {
        double a;
        double b;
        double sum;
    } cases[] = {
        {nan, 0.25, 0.25},
        {0.5, nan, 0.5},
        {infinity, -infinity, 0.0},
        {infinity, 1.0, std::numeric_limits<double>::max()},
        {-infinity, 1.0, -std::numeric_limits<double>::max()},
    };
    for (const auto& c : cases) {
        const ModelUsage sum = ModelUsage{0, 0, 0, c.a, 0} + ModelUsage{0, 0, 0, c.b, 0};
        EXPECT_EQ(sum.costUsd, c.sum) << c.a << " + " << c.b;
    }
}

TEST(ModelUsageTest, ComparesCostsExactly)
{
    // In doubles 0.1 + 0.2 is 0.30000000000000004, not 0.3.
    const ModelUsage sum{1, 1, 1, 0.1 + 0.2, 0};
    const ModelUsage literal{1, 1, 1, 0.3, 0};
    EXPECT_NE(sum, literal);
    EXPECT_EQ(literal, (ModelUsage{1, 1, 1, 0.3, 0}));

    // The two equal values collapse, so three entries leave two.
    const std::unordered_set<ModelUsage> set{literal, ModelUsage{1, 1, 1, 0.3, 0}, sum};
    EXPECT_EQ(set.size(), 2u);
    EXPECT_EQ(qHash(literal), qHash(ModelUsage{1, 1, 1, 0.3, 0}));
}

} // namespace
} // namespace kelmora::test
