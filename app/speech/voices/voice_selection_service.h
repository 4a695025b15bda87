#pragma once

#include "app/speech/voices/voice_selection_session.h"

#include <memory>

namespace kelmora {

// Makes the voice selection sessions, one per role the learner picks a voice for.
class VoiceSelectionService {
public:
    explicit VoiceSelectionService(VoiceSelectionContext context);

    // A new session, not yet started.
    std::shared_ptr<VoiceSelectionSession> startSession(EnglishDialect dialect, TutorVoiceGender gender) const;

private:
    VoiceSelectionContext context_;
};

} // namespace kelmora
