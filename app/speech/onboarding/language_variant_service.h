#pragma once

#include "app/core/model/domain_enumerations.h"
#include "app/speech/onboarding/language_variants.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace kelmora {

class ApplicationStateStore;
class VoiceCatalogService;

// Whether a dialect is ready for conversation, and the switches of the current dialect. Both
// the store and the catalogue must outlive it. UI thread only.
class LanguageVariantService : public LanguageVariants {
public:
    LanguageVariantService(ApplicationStateStore& store, VoiceCatalogService& voices);

    // Configured, and both of its saved voices are in the installed list. Never ready before the
    // catalogue has delivered a list.
    bool isReady(EnglishDialect dialect) const override;
    // The configuration's voice of that dialect and gender is an installed English voice of that gender.
    bool hasSavedVoice(EnglishDialect dialect, TutorVoiceGender gender) const override;

    // Saves the dialect as the current one, keeping every voice, the profile and the set-up (a
    // fresh configuration when there is none); readiness is judged before the save. The store
    // must hold a state.
    QCoro::Task<LanguageVariantSelection> selectDialect(EnglishDialect dialect) override;

    // Switches to a dialect the caller found ready: a plain configuration save, or, for a tutor,
    // a dialect-change marker in that tutor's conversation written with the switch. Fails
    // without a configuration.
    QCoro::Task<void> commitReadyDialect(EnglishDialect dialect, std::optional<QString> tutorId) override;

private:
    ApplicationStateStore* store_;
    VoiceCatalogService* voices_;
};

} // namespace kelmora
