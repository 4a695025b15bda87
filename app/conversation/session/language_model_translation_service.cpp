/*
 * Passes tutor texts to the language model and lets only translations with visible content
 * through. The target language is not an argument here: languageTag() reports it separately,
 * asking for the learner's language at each call, so a change shows at the next one.
 */
#include "app/conversation/session/language_model_translation_service.h"

#include "app/conversation/client/language_model_exception.h"
#include "app/conversation/operations/language_model_api.h"
#include "app/learner_language/learner_language_names.h"
#include "base/text.h"

namespace kelmora {

LanguageModelTranslationService::LanguageModelTranslationService(LanguageModelTranslationDependencies dependencies)
    : dependencies_(std::move(dependencies))
{
}

QString LanguageModelTranslationService::languageTag() const
{
    return LearnerLanguageNames::tagOf(dependencies_.learnerLanguage());
}

QCoro::Task<QString> LanguageModelTranslationService::translate(QString text, LlmCallContext context)
{
    // Taken before the context is moved into the call, because the failure below needs it.
    const QString modelId = context.activeModelId();
    auto translating = dependencies_.model.translateTutorText(std::move(text), std::move(context));
    QString translation = co_await std::move(translating);
    // An empty or whitespace-only answer becomes an exception that keeps the raw answer, so
    // callers handle it like any failed call.
    if (text::isBlank(translation)) {
        LanguageModelFailure failure{.code = QStringLiteral("invalid_tutor_translation"),
                                     .candidateContent = translation,
                                     .operation = QStringLiteral("tutor_translation"),
                                     .languageModel = modelId};
        throw LanguageModelException(std::move(failure));
    }
    co_return translation;
}

} // namespace kelmora
