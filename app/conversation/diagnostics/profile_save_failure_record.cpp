/*
 * Builds the failure record of a name that could not be saved from what the store remembers of its
 * extraction, and writes it through the same store.
 */
#include "app/conversation/diagnostics/profile_save_failure_record.h"

#include "app/conversation/diagnostics/profile_extraction_failure_diagnostic_store.h"

namespace kelmora {

QCoro::Task<void> recordProfileSaveFailure(ProfileExtractionFailureDiagnosticStore& diagnostics, QString nameInput)
{
    constexpr ProfileExtractionField field = ProfileExtractionField::name;
    // nameInput is copied because the lookups that follow still read it. If the store remembers
    // nothing for it, the four looked-up members stay empty and the record is still written.
    ProfileExtractionFailureDiagnostic diagnostic{
        .field = field,
        .input = nameInput,
        .rawModelResponse = diagnostics.rawModelResponseFor(field, nameInput),
        .reason = QStringLiteral("profile_save_failed"),
        .rawProviderResponse = diagnostics.rawProviderResponseFor(field, nameInput),
        .gatewayResponseStatus = diagnostics.gatewayResponseStatusFor(field, nameInput),
        .llmStage = diagnostics.llmStageFor(field, nameInput)};
    try {
        co_await diagnostics.save(std::move(diagnostic));
    } catch (...) {
        // Best effort: the save's own failure is what the learner sees.
    }
}

} // namespace kelmora
