/*
 * Writes the latest profile-extraction failure as one JSON object and keeps accepted extractions
 * in memory so that a later failure can quote them. save() and saveAttempt() both start from
 * toJson() and write to the same path, so each replaces what the other left. The getters answer
 * only after recordAccepted() has stored an extraction for the same field and input, and that
 * memory is not written to disk on its own.
 */
#include "app/conversation/diagnostics/profile_extraction_failure_diagnostic_store.h"

#include "app/conversation/diagnostics/diagnostic_record_file.h"
#include "app/core/diagnostics/diagnostic_record_values.h"

#include <QDir>

namespace kelmora {

json::Json ProfileExtractionFailureDiagnostic::toJson() const
{
    // Each key is assigned whether or not its value is set, so the record's set of keys stays the
    // same.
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
    auto replacing = replaceWithRecord(path_, diagnostic.toJson());
    co_await std::move(replacing);
}

QCoro::Task<void> FileProfileExtractionFailureDiagnosticStore::saveAttempt(ProfileExtractionField field, QString input,
                                                                           LlmAttemptRecord attempt)
{
    // Values are copied out of the attempt because its operation id and counters are read again
    // below. rawModelResponse is not set here, so it stays empty in attempt records, and an
    // attempt without an error code gets the reason "unknown_failure".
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
    auto replacing = replaceWithRecord(path_, std::move(record));
    co_await std::move(replacing);
}

void FileProfileExtractionFailureDiagnosticStore::recordAccepted(ProfileExtractionAccepted accepted)
{
    // Taken out first, so that the key does not refer into the object being moved from on the next
    // line.
    const ProfileExtractionField field = accepted.field;
    // There is one entry per field, and inserting replaces it: after "Ana" and then "Ben" are
    // accepted, a lookup for "Ana" finds nothing.
    accepted_.insert(field, std::move(accepted));
}

namespace {

// The member of the extraction accepted for this field and input, nothing when none was.
template<typename T>
std::optional<T> acceptedMember(const QHash<ProfileExtractionField, ProfileExtractionAccepted>& accepted,
                                ProfileExtractionField field, const QString& input,
                                std::optional<T> ProfileExtractionAccepted::*member)
{
    const auto found = accepted.constFind(field);
    // The input must match exactly, case included, so that a failure is not recorded with the
    // answer to a different text. An empty result can mean no entry, another input, or an accepted
    // extraction that lacked this member.
    return found != accepted.cend() && found->input == input ? (*found).*member : std::nullopt;
}

} // namespace

// This getter and the three below differ only in the member pointer they pass. A lookup does not
// consume the entry, so one failure can read all four values.
std::optional<QString> FileProfileExtractionFailureDiagnosticStore::rawModelResponseFor(ProfileExtractionField field,
                                                                                        const QString& input) const
{
    return acceptedMember(accepted_, field, input, &ProfileExtractionAccepted::rawModelResponse);
}

std::optional<QString> FileProfileExtractionFailureDiagnosticStore::rawProviderResponseFor(ProfileExtractionField field,
                                                                                           const QString& input) const
{
    return acceptedMember(accepted_, field, input, &ProfileExtractionAccepted::rawProviderResponse);
}

std::optional<int> FileProfileExtractionFailureDiagnosticStore::gatewayResponseStatusFor(ProfileExtractionField field,
                                                                                         const QString& input) const
{
    return acceptedMember(accepted_, field, input, &ProfileExtractionAccepted::gatewayResponseStatus);
}

std::optional<QString> FileProfileExtractionFailureDiagnosticStore::llmStageFor(ProfileExtractionField field,
                                                                                const QString& input) const
{
    return acceptedMember(accepted_, field, input, &ProfileExtractionAccepted::llmStage);
}

} // namespace kelmora
