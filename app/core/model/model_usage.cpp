#include "app/core/model/model_usage.h"

#include "base/saturating_integer.h"

#include <QHashFunctions>

#include <cmath>
#include <limits>

namespace kelmora {

namespace {

// A sum past the largest double stops there and a NaN counts as no cost, so that a usage always
// stays writable as a number.
double saturatingCostSum(double a, double b) noexcept
{
    const double sum = (std::isnan(a) ? 0.0 : a) + (std::isnan(b) ? 0.0 : b);
    if (std::isnan(sum)) // the largest costs of both signs
        return 0.0;
    if (std::isinf(sum))
        return std::copysign(std::numeric_limits<double>::max(), sum);
    return sum;
}

} // namespace

bool ModelUsage::isZero() const noexcept
{
    return cacheHitTokens == 0 && cacheMissTokens == 0 && completionTokens == 0 && costUsd == 0.0 && unpricedCalls == 0;
}

ModelUsage ModelUsage::operator+(const ModelUsage& other) const noexcept
{
    return ModelUsage{
        .cacheHitTokens = saturatingAdd(cacheHitTokens, other.cacheHitTokens),
        .cacheMissTokens = saturatingAdd(cacheMissTokens, other.cacheMissTokens),
        .completionTokens = saturatingAdd(completionTokens, other.completionTokens),
        .costUsd = saturatingCostSum(costUsd, other.costUsd),
        .unpricedCalls = saturatingAdd(unpricedCalls, other.unpricedCalls),
    };
}

std::size_t qHash(const ModelUsage& usage, std::size_t seed) noexcept
{
    return qHashMulti(seed, usage.cacheHitTokens, usage.cacheMissTokens, usage.completionTokens, usage.costUsd,
                      usage.unpricedCalls);
}

} // namespace kelmora
