#pragma once

#include "app/core/model/model_usage.h"
#include "base/json.h"

#include <QString>

#include <optional>

namespace kelmora {

// The model ids the tutoring service forwards to.
inline const QString defaultLanguageModelId = QStringLiteral("deepseek-flash");

// The usage of one answer's "usage" value for the model: nothing when it is no object; counts
// that are no non-negative number read 0, fractions are cut, huge ones stop at the 64-bit end;
// "prompt_tokens" stands in when neither cache count is given. Models without a price cost
// 0.0 and count one unpriced call.
std::optional<ModelUsage> modelUsageFromProvider(const json::Json& usage, const QString& modelId);

// The size of a tutor-reply request: its characters (UTF-16 units of every message's content) and
// the input tokens the model counted for it.
struct TutorRequestMeasurement {
    qint64 inputCharacters = 0;
    qint64 inputTokens = 0;
};

// The usage of every completion call made for one piece of work, and the size of its last
// tutor-reply request. Its creator owns it; completion calls only add to it.
class ModelUsageCollector {
public:
    const ModelUsage& usage() const noexcept { return usage_; }
    qint64 inputTokens() const noexcept { return inputTokens_; }
    qint64 inputCharacters() const noexcept { return inputCharacters_; }

    void add(const ModelUsage& usage) noexcept { usage_ += usage; }
    // Replaces the measurement, only when both numbers are above 0.
    void addRequestMeasurement(const TutorRequestMeasurement& measurement) noexcept;

private:
    ModelUsage usage_;
    qint64 inputTokens_ = 0;
    qint64 inputCharacters_ = 0;
};

} // namespace kelmora
