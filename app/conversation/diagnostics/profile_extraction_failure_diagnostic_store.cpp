#include "app/conversation/diagnostics/profile_extraction_failure_diagnostic_store.h"

#include "app/conversation/diagnostics/diagnostic_record_values.h"
#include "base/atomic_file.h"

#include <QDir>

namespace kelmora {

json::Json ProfileExtractionFailureDiagnostic::toJson() const
{
    json::Json record = json::Json::object();
    record["field"] = std::string(memberNameView(field));
    record["input"] = json::toUtf8(input);
    record["rawModelResponse"] = textOrNull(rawModelResponse);
    record["reason"] = json::toUtf8(reason);
    record["rawProviderResponse"] = textOrNull(rawProviderResponse);
    record["gatewayResponseStatus"] = integerOrNull(gatewayResponseStatus);
    record["llmStage"] = textOrNull(llmStage);
    record["requestId"] = textOrNull(requestId);
    return record;
}

FileProfileExtractionFailureDiagnosticStore::FileProfileExtractionFailureDiagnosticStore(QString folder)
    : path_(QDir(folder).filePath(fileName))
{
}

QCoro::Task<void> FileProfileExtractionFailureDiagnosticStore::save(ProfileExtractionFailureDiagnostic diagnostic)
{
    auto replacing = replace(diagnostic.toJson());
    co_await std::move(replacing);
}

QCoro::Task<void> FileProfileExtractionFailureDiagnosticStore::saveAttempt(ProfileExtractionField field, QString input,
                                                                           LlmAttemptRecord attempt)
{
    const ProfileExtractionFailureDiagnostic failure{.field = field,
                                                     .input = std::move(input),
                                                     .reason
                                                     = attempt.errorCode.value_or(QStringLiteral("unknown_failure")),
                                                     .rawProviderResponse = attempt.rawProviderResponse,
                                                     .gatewayResponseStatus = attempt.gatewayStatus,
                                                     .llmStage = attempt.stage,
                                                     .requestId = attempt.requestId};
    json::Json record = failure.toJson();
    record["operationId"] = json::toUtf8(attempt.operationId);
    record["attempt"] = attempt.attempt;
    record["maxAttempts"] = attempt.maxAttempts;
    auto replacing = replace(std::move(record));
    co_await std::move(replacing);
}

QCoro::Task<void> FileProfileExtractionFailureDiagnosticStore::replace(json::Json record)
{
    QByteArray bytes = json::encode(record);
    auto replacing = replaceFileInBackground(path_, std::move(bytes));
    co_await std::move(replacing);
}

void FileProfileExtractionFailureDiagnosticStore::recordAccepted(ProfileExtractionAccepted accepted)
{
    const ProfileExtractionField field = accepted.field;
    accepted_.insert(field, std::move(accepted));
}

const ProfileExtractionAccepted* FileProfileExtractionFailureDiagnosticStore::acceptedFor(ProfileExtractionField field,
                                                                                          const QString& input) const
{
    const auto found = accepted_.constFind(field);
    return found != accepted_.cend() && found->input == input ? &*found : nullptr;
}

std::optional<QString> FileProfileExtractionFailureDiagnosticStore::rawModelResponseFor(ProfileExtractionField field,
                                                                                        const QString& input) const
{
    const ProfileExtractionAccepted* accepted = acceptedFor(field, input);
    return accepted ? accepted->rawModelResponse : std::nullopt;
}

std::optional<QString> FileProfileExtractionFailureDiagnosticStore::rawProviderResponseFor(ProfileExtractionField field,
                                                                                           const QString& input) const
{
    const ProfileExtractionAccepted* accepted = acceptedFor(field, input);
    return accepted ? accepted->rawProviderResponse : std::nullopt;
}

std::optional<int> FileProfileExtractionFailureDiagnosticStore::gatewayResponseStatusFor(ProfileExtractionField field,
                                                                                         const QString& input) const
{
    const ProfileExtractionAccepted* accepted = acceptedFor(field, input);
    return accepted ? accepted->gatewayResponseStatus : std::nullopt;
}

std::optional<QString> FileProfileExtractionFailureDiagnosticStore::llmStageFor(ProfileExtractionField field,
                                                                                const QString& input) const
{
    const ProfileExtractionAccepted* accepted = acceptedFor(field, input);
    return accepted ? accepted->llmStage : std::nullopt;
}

} // namespace kelmora
