#pragma once

#include "app/conversation/client/language_model_exception.h"
#include "app/conversation/client/llm_call_context.h"
#include "app/conversation/prompts/dialect_detector_request_builder.h"
#include "base/json.h"

#include <QCoro/QCoroTask>

#include <variant>

namespace kelmora {

struct DialectDetectionSucceeded {
    // The model's "pairs", unjudged.
    json::Json pairs = json::Json::array();
};

struct DialectDetectionFailed {
    LanguageModelException exception;
    // The attempt records of the run.
    int attempts = 0;
};

using DialectDetectionResult = std::variant<DialectDetectionSucceeded, DialectDetectionFailed>;

// Looks for American and British differences in the learner's last messages.
class DialectDetector {
public:
    virtual ~DialectDetector() = default;
    // Never fails: a failed detection is a result.
    virtual QCoro::Task<DialectDetectionResult> detect(DialectDetectionRequest request, LlmCallContext context) = 0;
};

} // namespace kelmora
