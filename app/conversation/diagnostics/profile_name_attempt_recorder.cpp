/*
 * Stores each failed attempt of a name extraction under the input given at construction and turns
 * a write exception into false; the call context is unused.
 */
#include "app/conversation/diagnostics/profile_name_attempt_recorder.h"

#include "app/conversation/diagnostics/profile_extraction_failure_diagnostic_store.h"

namespace kelmora {

ProfileNameAttemptRecorder::ProfileNameAttemptRecorder(ProfileExtractionFailureDiagnosticStore& store, QString input)
    : store_(&store)
    , input_(std::move(input))
{
}

QCoro::Task<bool> ProfileNameAttemptRecorder::record(LlmAttemptRecord record, LlmCallContext)
{
    try {
        // input_ is copied, not moved, because further attempts need it again.
        auto saving = store_->saveAttempt(ProfileExtractionField::name, input_, std::move(record));
        co_await std::move(saving);
    } catch (...) {
        co_return false;
    }
    co_return true;
}

} // namespace kelmora
