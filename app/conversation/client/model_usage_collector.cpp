/*
 * Turns a provider's usage object into token counts and a dollar cost, and keeps the size of the
 * last tutor-reply request. The counts are read first because the cost is computed from them; a
 * model without a price still gets its counts but is marked as an unpriced call.
 */
#include "app/conversation/client/model_usage_collector.h"

#include <cmath>
#include <limits>

namespace kelmora {

namespace {

struct TokenPrices {
    double cacheHit;
    double cacheMiss;
    double completion;
};

// US dollars per million tokens.
std::optional<TokenPrices> pricesOf(const QString& modelId)
{
    if (modelId == QLatin1String("deepseek-flash") || modelId == QLatin1String("deepseek-v4-flash"))
        return TokenPrices{0.0045, 0.225, 0.9};
    return std::nullopt;
}

// Clamps instead of failing: a missing value, a string or -5 gives 0, and 12.9 gives 12.
qint64 tokenCount(const json::Json* value)
{
    if (!value || !value->is_number())
        return 0;
    if (value->is_number_unsigned()) {
        // The upper half of the unsigned range does not fit a qint64, so it is capped before the
        // conversion.
        const auto count = value->get<std::uint64_t>();
        return count > std::uint64_t(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max()
                                                                         : qint64(count);
    }
    if (value->is_number_integer())
        return std::max<qint64>(0, value->get<qint64>());
    const double count = std::trunc(value->get<double>());
    // The negated comparison also catches NaN, which would pass a plain test for count < 0.
    if (!(count >= 0))
        return 0;
    // 2^63 is the first double beyond the range.
    if (count >= 9223372036854775808.0)
        return std::numeric_limits<qint64>::max();
    return qint64(count);
}

bool isGiven(const json::Json* value)
{
    return value && !value->is_null();
}

} // namespace

std::optional<ModelUsage> modelUsageFromProvider(const json::Json& usage, const QString& modelId)
{
    if (!usage.is_object())
        return std::nullopt;
    const json::Json* cacheHit = json::findMember(usage, "prompt_cache_hit_tokens");
    const json::Json* cacheMiss = json::findMember(usage, "prompt_cache_miss_tokens");
    ModelUsage result;
    // One given cache count is enough: the other reads 0 and prompt_tokens is ignored. With
    // neither, the whole prompt is priced as cache misses.
    if (isGiven(cacheHit) || isGiven(cacheMiss)) {
        result.cacheHitTokens = tokenCount(cacheHit);
        result.cacheMissTokens = tokenCount(cacheMiss);
    } else {
        result.cacheMissTokens = tokenCount(json::findMember(usage, "prompt_tokens"));
    }
    result.completionTokens = tokenCount(json::findMember(usage, "completion_tokens"));
    if (const auto prices = pricesOf(modelId)) {
        // For 200,000 hits, 100,000 misses and 10,000 completion tokens: 900 + 22,500 + 9,000 =
        // 32,400, divided by a million gives 0.0324 dollars.
        result.costUsd
            = (double(result.cacheHitTokens) * prices->cacheHit + double(result.cacheMissTokens) * prices->cacheMiss
               + double(result.completionTokens) * prices->completion)
            / 1'000'000.0;
    } else {
        result.unpricedCalls = 1;
    }
    return result;
}

void ModelUsageCollector::addRequestMeasurement(const TutorRequestMeasurement& measurement) noexcept
{
    // An unusable measurement leaves the earlier pair untouched, so both stored numbers come from
    // the same request.
    if (measurement.inputCharacters <= 0 || measurement.inputTokens <= 0)
        return;
    inputCharacters_ = measurement.inputCharacters;
    inputTokens_ = measurement.inputTokens;
}

} // namespace kelmora
