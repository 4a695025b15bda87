#pragma once

#include <QtGlobal>

#include <cstddef>
#include <functional>

namespace kelmora {

// What language-model calls cost. The one value type of the domain model that compares by value.
struct ModelUsage {
    qint64 cacheHitTokens = 0;
    qint64 cacheMissTokens = 0;
    qint64 completionTokens = 0;
    double costUsd = 0.0;
    qint64 unpricedCalls = 0;

    static ModelUsage zero() noexcept { return {}; }

    // All five members 0, the cost compared exactly with 0.0.
    bool isZero() const noexcept;

    // Member by member; counts saturate at the 64-bit limits and the cost stays finite.
    ModelUsage operator+(const ModelUsage& other) const noexcept;
    ModelUsage& operator+=(const ModelUsage& other) noexcept { return *this = *this + other; }

    // The cost compared exactly.
    friend bool operator==(const ModelUsage&, const ModelUsage&) = default;
};

std::size_t qHash(const ModelUsage& usage, std::size_t seed = 0) noexcept;

} // namespace kelmora

template<>
struct std::hash<kelmora::ModelUsage> {
    std::size_t operator()(const kelmora::ModelUsage& usage) const noexcept { return kelmora::qHash(usage); }
};
