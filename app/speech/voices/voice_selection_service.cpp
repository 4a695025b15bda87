/*
 * Keeps one context and passes it to each session it makes, so they all work with the same
 * catalog, store, reporter and clock.
 */
#include "app/speech/voices/voice_selection_service.h"

namespace kelmora {

VoiceSelectionService::VoiceSelectionService(VoiceSelectionContext context)
    : context_(context)
{
}

std::shared_ptr<VoiceSelectionSession> VoiceSelectionService::startSession(EnglishDialect dialect,
                                                                           TutorVoiceGender gender) const
{
    return std::make_shared<VoiceSelectionSession>(context_, dialect, gender);
}

} // namespace kelmora
