#pragma once

#include "app/conversation/client/daily_limit_scope.h"
#include "base/errors.h"

#include <QString>

#include <optional>

namespace kelmora {

// What a failed language-model operation knows about its failure; every member but the code is
// optional.
struct LanguageModelFailure {
    QString code{};
    std::optional<QString> repairInstruction{};
    // For tutor_reply_repair_failed: the code of the failure that ended the repair.
    std::optional<QString> reason{};
    std::optional<int> httpStatus{};
    std::optional<QString> candidateContent{};
    std::optional<QString> repairInstructionSent{};
    std::optional<QString> rawRepairResponse{};
    std::optional<QString> rawProviderResponse{};
    // The completion call's operation name ("tutor_initial", "paragraph_split", ...).
    std::optional<QString> operation{};
    std::optional<QString> requestId{};
    std::optional<QString> languageModel{};
    std::optional<DailyLimitScope> dailyLimitScope{};
};

// Every failure of a language-model operation, as a snake_case code with what is known of it.
// Text form: "LanguageModelException(<code>)".
class LanguageModelException : public Error {
public:
    explicit LanguageModelException(LanguageModelFailure failure);

    const LanguageModelFailure& failure() const noexcept { return failure_; }
    const QString& code() const noexcept { return failure_.code; }

    // "http_" and three digits: the status it names.
    static std::optional<int> statusOfHttpCode(const QString& code);

private:
    LanguageModelFailure failure_;
};

} // namespace kelmora
