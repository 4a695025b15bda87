#pragma once

#include "app/conversation/operations/language_model_api.h"
#include "base/errors.h"
#include "tests/support/pending_answers.h"

#include <QList>
#include <QStringList>

namespace kelmora::test {

// The model's translations and name extractions as the test answers them, one by one; every
// call is logged with its context. A translation adds `usagePerTranslation` to the context's
// collector, as the real client adds each call's usage. Tutor replies are not scripted here.
class ScriptedLanguageModel final : public LanguageModelApi {
public:
    QCoro::Task<TutorReply> createTutorReplyRequest(TutorReplyRequest, LlmCallContext) override
    {
        throw StateError(QStringLiteral("Tutor replies are not scripted."));
    }
    QCoro::Task<QString> translateTutorText(QString text, LlmCallContext context) override
    {
        translatedTexts.append(text);
        if (context.usageCollector)
            context.usageCollector->add(usagePerTranslation);
        translationContexts.append(std::move(context));
        return translations.next();
    }
    QCoro::Task<std::optional<QString>> extractName(QString nameText, LlmCallContext context) override
    {
        nameInputs.append(nameText);
        nameContexts.append(std::move(context));
        return names.next();
    }
    const std::optional<TutorReplyProviderEvidence>& lastTutorReplyEvidence() const override { return evidence_; }

    PendingAnswers<QString> translations;
    PendingAnswers<std::optional<QString>> names;
    ModelUsage usagePerTranslation{};
    QStringList translatedTexts;
    QList<LlmCallContext> translationContexts;
    QStringList nameInputs;
    QList<LlmCallContext> nameContexts;

private:
    std::optional<TutorReplyProviderEvidence> evidence_;
};

} // namespace kelmora::test
