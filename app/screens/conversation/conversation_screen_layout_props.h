#pragma once

#include "app/channels/contracts/speech_recognition_failure.h"
#include "app/screens/conversation/surface/conversation_surface_props.h"

#include <functional>
#include <optional>

namespace kelmora {

// What the conversation screen's view is given at every refresh.
struct ConversationScreenLayoutProps {
    ConversationSurfaceProps surface{};
    // Dictation is not set up: the settings panel covers the conversation.
    std::optional<SpeechRecognitionFailure> dictationSetupFailure{};
};

struct ConversationScreenLayoutActions {
    ConversationSurfaceActions surface{};
    std::function<void()> openDictationSettings{};
    // Drops the speech feedback, which removes the panel when the session is idle.
    std::function<void()> recheckDictationSettings{};
};

} // namespace kelmora
