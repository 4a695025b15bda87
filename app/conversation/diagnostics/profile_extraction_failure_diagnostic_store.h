#pragma once

#include "app/conversation/client/llm_attempt_record.h"
#include "base/enum_names.h"
#include "base/json.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>

#include <optional>

namespace kelmora {

// What a profile extraction takes from the learner's text.
enum class ProfileExtractionField { name };

template<>
struct EnumNames<ProfileExtractionField> {
    static constexpr std::string_view type = "ProfileExtractionField";
    static constexpr std::array<std::string_view, 1> members{"name"};
};

// Why a profile extraction, or saving its result, failed.
struct ProfileExtractionFailureDiagnostic {
    ProfileExtractionField field = ProfileExtractionField::name;
    QString input{};
    std::optional<QString> rawModelResponse{};
    QString reason{};
    std::optional<QString> rawProviderResponse{};
    std::optional<int> gatewayResponseStatus{};
    std::optional<QString> llmStage{};
    std::optional<QString> requestId{};

    json::Json toJson() const;
};

// The values of an accepted extraction, remembered for a later failure to save its result.
struct ProfileExtractionAccepted {
    ProfileExtractionField field = ProfileExtractionField::name;
    QString input{};
    std::optional<int> gatewayResponseStatus{};
    std::optional<QString> llmStage{};
    std::optional<QString> rawModelResponse{};
    std::optional<QString> rawProviderResponse{};
    std::optional<QString> requestId{};
};

// Keeps the latest profile-extraction failure or failed attempt, and remembers in memory what
// the last accepted extraction of each field and input answered.
class ProfileExtractionFailureDiagnosticStore {
public:
    virtual ~ProfileExtractionFailureDiagnosticStore() = default;
    virtual QCoro::Task<void> save(ProfileExtractionFailureDiagnostic diagnostic) = 0;
    virtual QCoro::Task<void> saveAttempt(ProfileExtractionField field, QString input, LlmAttemptRecord record) = 0;
    virtual void recordAccepted(ProfileExtractionAccepted accepted) = 0;
    virtual std::optional<QString> rawModelResponseFor(ProfileExtractionField field, const QString& input) const = 0;
    virtual std::optional<QString> rawProviderResponseFor(ProfileExtractionField field, const QString& input) const = 0;
    virtual std::optional<int> gatewayResponseStatusFor(ProfileExtractionField field, const QString& input) const = 0;
    virtual std::optional<QString> llmStageFor(ProfileExtractionField field, const QString& input) const = 0;
};

// "profile-extraction-failure-diagnostic.json" in the folder: replaced whole by every save.
class FileProfileExtractionFailureDiagnosticStore final : public ProfileExtractionFailureDiagnosticStore {
public:
    static inline const QString fileName = QStringLiteral("profile-extraction-failure-diagnostic.json");

    explicit FileProfileExtractionFailureDiagnosticStore(QString folder);

    QCoro::Task<void> save(ProfileExtractionFailureDiagnostic diagnostic) override;
    // The failure record's members from the attempt, then "operationId", "attempt", "maxAttempts".
    QCoro::Task<void> saveAttempt(ProfileExtractionField field, QString input, LlmAttemptRecord record) override;
    void recordAccepted(ProfileExtractionAccepted accepted) override;
    std::optional<QString> rawModelResponseFor(ProfileExtractionField field, const QString& input) const override;
    std::optional<QString> rawProviderResponseFor(ProfileExtractionField field, const QString& input) const override;
    std::optional<int> gatewayResponseStatusFor(ProfileExtractionField field, const QString& input) const override;
    std::optional<QString> llmStageFor(ProfileExtractionField field, const QString& input) const override;

private:
    QString path_;
    QHash<ProfileExtractionField, ProfileExtractionAccepted> accepted_;
};

} // namespace kelmora
