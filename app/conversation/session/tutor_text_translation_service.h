#pragma once

#include "app/conversation/client/llm_call_context.h"

#include <QCoro/QCoroTask>
#include <QString>

namespace kelmora {

// Translations of tutor texts into the learner's language.
class TutorTextTranslationService {
public:
    virtual ~TutorTextTranslationService() = default;
    // The learner language's tag, such as "pl", "pt_PT" or "zh_Hant".
    virtual QString languageTag() const = 0;
    // The context carries the caller's usage collector and diagnostic conversation. Fails with a
    // LanguageModelException.
    virtual QCoro::Task<QString> translate(QString text, LlmCallContext context) = 0;
};

} // namespace kelmora
