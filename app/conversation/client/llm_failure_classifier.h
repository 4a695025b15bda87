#pragma once

#include "base/enum_names.h"

#include <exception>

namespace kelmora {

enum class LlmFailureKind { retryable, notRetryable, policyAnswer };

template<>
struct EnumNames<LlmFailureKind> {
    static constexpr std::string_view type = "LlmFailureKind";
    static constexpr std::array<std::string_view, 3> members{"retryable", "notRetryable", "policyAnswer"};
};

// Whether a failed attempt of a language-model operation is worth another.
namespace LlmFailureClassifier {

// Anything but a LanguageModelException is retryable; a daily-limit refusal is a policy answer;
// statuses below 500 and refused input are not retryable; answer checks are.
LlmFailureKind classify(std::exception_ptr error);
// Whether a model answer arrived and was rejected.
bool isParserRejection(std::exception_ptr error);

} // namespace LlmFailureClassifier

} // namespace kelmora
