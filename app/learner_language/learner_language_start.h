#pragma once

#include "app/learner_language/learner_language_choice.h"
#include "app/learner_language/learner_language_service.h"

namespace kelmora {

class UiLanguagePlatform;

// The learner language chosen at start-up, from the application's preferred languages, and the
// language the UI language screen suggests first, from the system's.
struct LearnerLanguageStart {
    LearnerLanguageService learnerLanguage;
    Locale suggestedSystemLanguage;

    // Reads the system list, then the preferred list; a failing read is recorded and counts as
    // an empty list, so the start never stops here (English in the end).
    static QCoro::Task<LearnerLanguageStart> read(UiLanguagePlatform& platform,
                                                  LearnerLanguageChoice::ErrorRecorder recordError);
};

} // namespace kelmora
