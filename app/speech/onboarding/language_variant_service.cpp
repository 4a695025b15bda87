/*
 * Judges whether a dialect can be used and switches the current one, working from the stored
 * configuration and the voice catalogue. Nothing is cached here: each readiness question reads the
 * store again, so an answer holds only for that moment. Both switching methods write through the
 * store, either as a plain configuration save or as a recorded dialect change.
 */
#include "app/speech/onboarding/language_variant_service.h"

#include "app/core/state/application_state_store.h"
#include "app/core/state/stored_configuration.h"
#include "app/speech/voices/voice_catalog_service.h"
#include "app/texts/shared_english_texts.h"

namespace kelmora {
namespace {

QString dialectName(EnglishDialect dialect)
{
    return sharedText(dialect == EnglishDialect::us ? SharedText::dialectNameAmerican : SharedText::dialectNameBritish);
}

} // namespace

LanguageVariantService::LanguageVariantService(ApplicationStateStore& store, VoiceCatalogService& voices)
    : store_(&store)
    , voices_(&voices)
{
}

bool LanguageVariantService::isReady(EnglishDialect dialect) const
{
    const std::optional<UserConfiguration> configuration = storedConfiguration(*store_);
    // Without a configuration the answer is false and no error is raised, so this can be asked
    // before set-up.
    if (!configuration || !configuration->isDialectConfigured(dialect))
        return false;
    return hasSavedVoice(dialect, TutorVoiceGender::female) && hasSavedVoice(dialect, TutorVoiceGender::male);
}

bool LanguageVariantService::hasSavedVoice(EnglishDialect dialect, TutorVoiceGender gender) const
{
    const std::optional<UserConfiguration> configuration = storedConfiguration(*store_);
    // The catalogue has no list until it is delivered, so a saved voice cannot be confirmed before
    // then.
    if (!configuration || !voices_->voices())
        return false;
    return voices_->containsSavedVoice(gender, configuration->voiceId(dialect, gender));
}

QCoro::Task<LanguageVariantSelection> LanguageVariantService::selectDialect(EnglishDialect dialect)
{
    const bool needsSetup = !isReady(dialect);
    // copyWith starts from the stored configuration so that only the dialect differs in what is
    // saved.
    const UserConfiguration existing = storedConfiguration(*store_).value_or(UserConfiguration{});
    co_await store_->saveConfiguration(existing.copyWith({.currentEnglishDialect = dialect}));
    co_return LanguageVariantSelection{.needsSetup = needsSetup};
}

QCoro::Task<void> LanguageVariantService::commitReadyDialect(EnglishDialect dialect, std::optional<QString> tutorId)
{
    const UserConfiguration configuration = requireStoredConfiguration(*store_);
    if (!tutorId) {
        co_await store_->saveConfiguration(configuration.copyWith({.currentEnglishDialect = dialect}));
        co_return;
    }
    // The previous name comes from the configuration read before the switch: going from us to uk,
    // "previous" is the American name and "current" the British one.
    const TextParameters names{{QStringLiteral("previous"), dialectName(configuration.currentEnglishDialect)},
                               {QStringLiteral("current"), dialectName(dialect)}};
    DialectChange change{
        .tutorId = *tutorId, .dialect = dialect, .markerText = sharedText(SharedText::dialectChangeMarker, names)};
    // No separate configuration save follows on this path; this one store call carries the whole
    // change.
    co_await store_->recordDialectChange(std::move(change));
}

} // namespace kelmora
