#pragma once

#include "app/conversation/client/llm_attempt_record.h"

namespace kelmora {

class ProfileExtractionFailureDiagnosticStore;

// The recorder of one name extraction: each failed attempt replaces the profile-extraction
// file with an attempt record of the extraction's input. Answers false when the write fails.
class ProfileNameAttemptRecorder final : public LlmAttemptRecorder {
public:
    // The store must outlive the recorder.
    ProfileNameAttemptRecorder(ProfileExtractionFailureDiagnosticStore& store, QString input);

    QCoro::Task<bool> record(LlmAttemptRecord record, LlmCallContext context) override;

private:
    ProfileExtractionFailureDiagnosticStore* store_;
    QString input_;
};

} // namespace kelmora
