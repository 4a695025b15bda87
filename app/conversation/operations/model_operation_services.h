#pragma once

#include "app/conversation/client/language_model_completions.h"
#include "base/locale.h"

#include <functional>

namespace kelmora {

class Clock;
class LlmAttemptRecorder;
class ProfileExtractionFailureDiagnosticStore;

// What the model operations call and report to; everything must outlive the operations.
struct ModelOperationServices {
    LanguageModelCompletions& completions;
    // Waits between attempts and time stamps of attempt records.
    Clock& clock;
    // The recorder of failed attempts of every operation but the name extraction.
    LlmAttemptRecorder& attemptRecorder;
    ProfileExtractionFailureDiagnosticStore& profileExtractionFailures;
    // The learner's language now; a StateError "learner_language_not_set" while there is none.
    std::function<Locale()> learnerLanguage;
};

} // namespace kelmora
