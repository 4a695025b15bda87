/*
 * Works out the wizard's page afresh on each call from the stored configuration, the voice
 * catalogue and what the caller reports about its session. The checks run in wizard order and the
 * first unmet one decides, so their order is the order of the pages.
 */
#include "app/speech/onboarding/onboarding_service.h"

#include "app/core/state/stored_configuration.h"
#include "app/speech/onboarding/speech_input_setup_session.h"
#include "app/speech/voices/voice_catalog_service.h"

namespace kelmora {

OnboardingService::OnboardingService(ApplicationStateStore& store, VoiceCatalogService& voices)
    : store_(&store)
    , voices_(&voices)
{
}

OnboardingStage OnboardingService::resolveStage(const StageQuery& query) const
{
    // Answered before the configuration is read, which is why changing a single voice needs none.
    if (query.gender)
        return *query.gender == TutorVoiceGender::female ? OnboardingStage::femaleVoice : OnboardingStage::maleVoice;
    const UserConfiguration configuration = requireStoredConfiguration(*store_);
    const EnglishDialect dialect = query.dialect.value_or(configuration.currentEnglishDialect);
    const SpeechInputSetup& setup = configuration.speechInputSetup;

    // The saved flag turns true as soon as the check passes; without the second condition the page
    // would vanish before its success was seen.
    if (!setup.microphoneConfirmed
        || (query.setupStatus == SpeechInputSetupStatus::microphoneConfirmed && !query.microphoneResultAcknowledged))
        return OnboardingStage::microphone;
    const bool speechConfirmed
        = dialect == EnglishDialect::us ? setup.usSpeechRecognitionConfirmed : setup.ukSpeechRecognitionConfirmed;
    // Only the chosen dialect's flag counts, so a passed us check does not let a uk wizard go on.
    if (!speechConfirmed || (query.setupStatus == SpeechInputSetupStatus::completed && !query.speechResultAcknowledged))
        return OnboardingStage::speechRecognition;
    if (!voices_->containsSavedVoice(TutorVoiceGender::female,
                                     configuration.voiceId(dialect, TutorVoiceGender::female)))
        return OnboardingStage::femaleVoice;
    if (voices_->containsSavedVoice(TutorVoiceGender::male, configuration.voiceId(dialect, TutorVoiceGender::male)))
        return OnboardingStage::summary;
    return OnboardingStage::maleVoice;
}

} // namespace kelmora
