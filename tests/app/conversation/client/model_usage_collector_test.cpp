/*
 * Checks how the provider's usage JSON becomes a ModelUsage with token counts and a price, and how
 * ModelUsageCollector adds such values up. Counts are cleaned before they are priced, so odd JSON
 * values give zero or a limit instead of an error. The collector sums usage but replaces its
 * request measurement.
 */
#include "app/conversation/client/model_usage_collector.h"

#include <QList>

#include <gtest/gtest.h>

#include <cmath>

namespace kelmora::test {
namespace {

ModelUsage usageOf(const char* usage, const QString& model = QStringLiteral("deepseek-flash"))
{
    // value() throws if the JSON gives no usage, so this helper is for JSON objects.
    return modelUsageFromProvider(json::decode(QByteArray(usage)), model).value();
}

TEST(ModelUsageFromProvider, CountsAndPricesTheUsage)
{
    struct UsageCase {
        const char* usage;
        ModelUsage expected;
    };
    // First row: 1000 x 0.0045 + 2000 x 0.225 + 500 x 0.9 = 904.5, divided by a million.
    // prompt_tokens counts as cache misses only if both cache fields are absent or null, so 99 is
    // ignored beside a hit count of 10. Fractions are cut, and negative or non-numeric counts
    // become 0.
    const QList<UsageCase> cases{
        {R"({"prompt_cache_hit_tokens":1000,"prompt_cache_miss_tokens":2000,"completion_tokens":500})",
         {1000, 2000, 500, (4.5 + 450 + 450) / 1'000'000, 0}},
        {R"({"prompt_tokens":1200,"completion_tokens":80})", {0, 1200, 80, (1200 * 0.225 + 80 * 0.9) / 1'000'000, 0}},
        {R"({"prompt_cache_hit_tokens":10,"prompt_tokens":99})", {10, 0, 0, 10 * 0.0045 / 1'000'000, 0}},
        {R"({"prompt_cache_hit_tokens":null,"prompt_cache_miss_tokens":null,"prompt_tokens":3})",
         {0, 3, 0, 3 * 0.225 / 1'000'000, 0}},
        {R"({"prompt_cache_miss_tokens":12.7,"completion_tokens":-5})", {0, 12, 0, 12 * 0.225 / 1'000'000, 0}},
        {R"({"prompt_cache_miss_tokens":"12","completion_tokens":true})", {0, 0, 0, 0.0, 0}},
        {R"({})", {0, 0, 0, 0.0, 0}},
    };
    for (const UsageCase& usageCase : cases) {
        SCOPED_TRACE(usageCase.usage);
        EXPECT_EQ(usageOf(usageCase.usage), usageCase.expected);
    }
}

TEST(ModelUsageFromProvider, HugeCountsStopAtTheRangeEnd)
{
    // Converting a double beyond the qint64 range is undefined in C++, so such counts must be
    // limited first.
    const ModelUsage usage = usageOf(
        R"({"prompt_cache_hit_tokens":1e300,"prompt_cache_miss_tokens":18446744073709551615,"completion_tokens":9223372036854775807})");
    EXPECT_EQ(usage.cacheHitTokens, std::numeric_limits<qint64>::max());
    EXPECT_EQ(usage.cacheMissTokens, std::numeric_limits<qint64>::max());
    EXPECT_EQ(usage.completionTokens, std::numeric_limits<qint64>::max());
    EXPECT_TRUE(std::isfinite(usage.costUsd));
}

TEST(ModelUsageFromProvider, UnpricedModelCostsNothingAndCountsOneCall)
{
    // Tokens of an unpriced model are still counted; the last field marks the zero cost as
    // unknown.
    EXPECT_EQ(usageOf(R"({"prompt_tokens":100})", QStringLiteral("other-model")), (ModelUsage{0, 100, 0, 0.0, 1}));
    EXPECT_EQ(usageOf(R"({"prompt_tokens":100})", QStringLiteral("deepseek-v4-flash")).unpricedCalls, 0);
}

TEST(ModelUsageFromProvider, UsageThatIsNoObjectIsNone)
{
    // Unlike an empty object, which gives a usage of zeros, these give no usage at all.
    for (const char* usage : {"null", "[]", "5", R"("usage")"})
        EXPECT_FALSE(modelUsageFromProvider(json::decode(QByteArray(usage)), defaultLanguageModelId)) << usage;
}

TEST(ModelUsageCollector, AddsUsageAndKeepsOnlyMeasurementsWithBothNumbers)
{
    ModelUsageCollector collector;
    collector.add({1, 2, 3, 0.5, 0});
    collector.add({1, 0, 0, 0.25, 1});
    EXPECT_EQ(collector.usage(), (ModelUsage{2, 2, 3, 0.75, 1}));

    collector.addRequestMeasurement({.inputCharacters = 400, .inputTokens = 100});
    collector.addRequestMeasurement({.inputCharacters = 500, .inputTokens = 0});
    collector.addRequestMeasurement({.inputCharacters = 0, .inputTokens = 50});
    EXPECT_EQ(collector.inputCharacters(), 400);
    EXPECT_EQ(collector.inputTokens(), 100);
    // The new pair replaces the old one: 800 and 200, not 1200 and 300.
    collector.addRequestMeasurement({.inputCharacters = 800, .inputTokens = 200});
    EXPECT_EQ(collector.inputCharacters(), 800);
    EXPECT_EQ(collector.inputTokens(), 200);
}

} // namespace
} // namespace kelmora::test
