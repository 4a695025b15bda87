#pragma once

#include "app/conversation/diagnostics/profile_extraction_failure_diagnostic_store.h"
#include "base/file_error.h"

#include <QList>

#include <gtest/gtest.h>

#include <optional>

namespace kelmora::test {

// Remembers the saved records, also those whose save fails; what an accepted extraction recorded
// is scripted per input.
class ScriptedProfileExtractionStore final : public ProfileExtractionFailureDiagnosticStore {
public:
    QCoro::Task<void> save(ProfileExtractionFailureDiagnostic diagnostic) override
    {
        saved.append(diagnostic);
        if (failSaves)
            throw FileError({.code = QStringLiteral("file_write_failed")});
        co_return;
    }
    QCoro::Task<void> saveAttempt(ProfileExtractionField, QString, LlmAttemptRecord) override { co_return; }
    void recordAccepted(ProfileExtractionAccepted value) override { accepted = value; }
    std::optional<QString> rawModelResponseFor(ProfileExtractionField, const QString& input) const override
    {
        return matches(input) ? accepted->rawModelResponse : std::nullopt;
    }
    std::optional<QString> rawProviderResponseFor(ProfileExtractionField, const QString& input) const override
    {
        return matches(input) ? accepted->rawProviderResponse : std::nullopt;
    }
    std::optional<int> gatewayResponseStatusFor(ProfileExtractionField, const QString& input) const override
    {
        return matches(input) ? accepted->gatewayResponseStatus : std::nullopt;
    }
    std::optional<QString> llmStageFor(ProfileExtractionField, const QString& input) const override
    {
        return matches(input) ? accepted->llmStage : std::nullopt;
    }

    std::optional<ProfileExtractionAccepted> accepted;
    QList<ProfileExtractionFailureDiagnostic> saved;
    bool failSaves = false;

private:
    bool matches(const QString& input) const { return accepted && accepted->input == input; }
};

// Checks that `record` tells of a failed save of the name extracted as `accepted`, with that
// extraction's evidence; the save made no request of its own.
inline void expectProfileSaveFailureOf(const ProfileExtractionFailureDiagnostic& record,
                                       const ProfileExtractionAccepted& accepted)
{
    EXPECT_EQ(record.reason, QStringLiteral("profile_save_failed"));
    EXPECT_EQ(record.input, accepted.input);
    EXPECT_EQ(record.gatewayResponseStatus, accepted.gatewayResponseStatus);
    EXPECT_EQ(record.llmStage, accepted.llmStage);
    EXPECT_EQ(record.rawModelResponse, accepted.rawModelResponse);
    EXPECT_EQ(record.rawProviderResponse, accepted.rawProviderResponse);
    EXPECT_FALSE(record.requestId);
}

} // namespace kelmora::test
