#pragma once

#include "app/conversation/session/tutor_text_translation_service.h"
#include "base/locale.h"

#include <functional>

namespace kelmora {

class LanguageModelApi;

// What the translations are asked of; both must outlive the service.
struct LanguageModelTranslationDependencies {
    LanguageModelApi& model;
    // The learner's language now; a StateError "learner_language_not_set" while there is none.
    std::function<Locale()> learnerLanguage;
};

// Tutor texts translated by the tutoring service's model into the learner's current language. A
// blank translation is refused as invalid_tutor_translation, so that no caller shows or keeps an
// empty one as a success. UI thread only.
class LanguageModelTranslationService final : public TutorTextTranslationService {
public:
    explicit LanguageModelTranslationService(LanguageModelTranslationDependencies dependencies);

    QString languageTag() const override;
    QCoro::Task<QString> translate(QString text, LlmCallContext context) override;

private:
    LanguageModelTranslationDependencies dependencies_;
};

} // namespace kelmora
