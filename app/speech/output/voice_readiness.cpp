/*
 * Prepares the current dialect's voice pair again and again so that it stays ready. A one-shot
 * timer re-arms itself, and the speech output's readiness hook starts its interval anew, so the
 * count measures time since the last activity. Configuration and life-cycle changes lead to the
 * same prepare(), which remembers the pair in lastVoices_.
 */
#include "app/speech/output/voice_readiness.h"

#include "app/speech/output/speech_output_service.h"

namespace kelmora {

VoiceReadiness::VoiceReadiness(SpeechOutputService& speechOutput, ConfigurationProvider configuration,
                               std::shared_ptr<Clock> clock, std::chrono::milliseconds warmUpInterval)
    : speechOutput_(&speechOutput)
    , configuration_(std::move(configuration))
    , warmUpInterval_(warmUpInterval)
    , timer_(std::move(clock))
{
}

VoiceReadiness::~VoiceReadiness()
{
    // This calls into the speech output, which therefore has to outlive this object.
    dispose();
}

void VoiceReadiness::start()
{
    speechOutput_->setReadinessHook([this] { restartCount(); });
    schedule();
}

void VoiceReadiness::configurationChanged()
{
    const auto voices = currentVoices();
    // Before the first prepare() lastVoices_ is empty and differs from any pair; without a
    // configuration nothing happens.
    if (voices && voices != lastVoices_)
        prepare();
}

void VoiceReadiness::didChangeLifecycle(ApplicationLifecycleState state)
{
    switch (state) {
    case ApplicationLifecycleState::inactive:
        lifecycleSeen_ = true;
        break;
    case ApplicationLifecycleState::hidden:
    case ApplicationLifecycleState::paused:
        lifecycleSeen_ = true;
        dropTimer();
        break;
    case ApplicationLifecycleState::resumed: {
        const bool seenBefore = lifecycleSeen_;
        start();
        // The first resumed at start-up does not prepare voices that are already prepared; one
        // that follows another state or an earlier resumed does.
        if (seenBefore || !lastVoices_)
            prepare();
        lifecycleSeen_ = true;
        break;
    }
    case ApplicationLifecycleState::detached:
        break;
    }
}

void VoiceReadiness::dispose()
{
    speechOutput_->setReadinessHook({});
    dropTimer();
}

std::optional<VoiceReadiness::VoicePair> VoiceReadiness::currentVoices() const
{
    const std::optional<UserConfiguration> configuration = configuration_();
    if (!configuration)
        return std::nullopt;
    const EnglishDialect dialect = configuration->currentEnglishDialect;
    return VoicePair{configuration->voiceId(dialect, TutorVoiceGender::female),
                     configuration->voiceId(dialect, TutorVoiceGender::male)};
}

void VoiceReadiness::schedule()
{
    counting_ = true;
    timer_.startOnce(warmUpInterval_, [this] {
        // While speech is running the warm-up is skipped, and the next chance comes a full
        // interval later.
        if (!speechOutput_->isBusy())
            prepare();
        schedule();
    });
}

void VoiceReadiness::restartCount()
{
    if (counting_)
        schedule();
}

void VoiceReadiness::dropTimer()
{
    // With counting_ false, restartCount() does nothing, so neither the hook nor prepare() can
    // bring the timer back; only schedule() can.
    counting_ = false;
    timer_.stop();
}

void VoiceReadiness::prepare()
{
    const auto voices = currentVoices();
    if (!voices)
        return;
    lastVoices_ = voices;
    speechOutput_->prepareVoices({voices->female, voices->male});
    restartCount();
}

} // namespace kelmora
