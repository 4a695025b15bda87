#pragma once

#include "app/core/model/domain_enumerations.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace kelmora {

struct LanguageVariantSelection {
    // The chosen dialect was not ready when it was chosen.
    bool needsSetup = false;
};

// What the navigator asks of the dialects: whether one is ready for conversation, and the two
// ways of switching the current one. `LanguageVariantService` is the real one.
class LanguageVariants {
public:
    virtual ~LanguageVariants() = default;

    virtual bool isReady(EnglishDialect dialect) const = 0;
    virtual bool hasSavedVoice(EnglishDialect dialect, TutorVoiceGender gender) const = 0;
    // Completes after the configuration with that dialect has been saved.
    virtual QCoro::Task<LanguageVariantSelection> selectDialect(EnglishDialect dialect) = 0;
    // Switches to a dialect the caller found ready; with a tutor, as a marker in its conversation.
    virtual QCoro::Task<void> commitReadyDialect(EnglishDialect dialect, std::optional<QString> tutorId) = 0;
};

} // namespace kelmora
