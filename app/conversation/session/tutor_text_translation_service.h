#pragma once

#include <QCoro/QCoroTask>
#include <QString>

namespace kelmora {

// Translations of tutor texts into the learner's language.
class TutorTextTranslationService {
public:
    virtual ~TutorTextTranslationService() = default;
    // The learner language's tag, such as "pl", "pt_PT" or "zh_Hant".
    virtual QString languageTag() const = 0;
    // Fails with a LanguageModelException.
    virtual QCoro::Task<QString> translate(QString text) = 0;
};

} // namespace kelmora
