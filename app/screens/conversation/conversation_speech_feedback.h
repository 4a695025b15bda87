#pragma once

#include "app/channels/contracts/speech_recognition_failure.h"
#include "app/conversation/session/conversation_state.h"
#include "app/core/model/turn_list.h"

#include <QString>

#include <optional>

namespace kelmora {

class AppLocalizations;

// What the conversation screen shows of the last dictation attempt: a line under the composer,
// or, when dictation is not set up, the full-cover settings panel instead.
struct ConversationSpeechFeedback {
    std::optional<QString> errorText{};
    // A failure of the configuration kind; the panel stands while it is present.
    std::optional<SpeechRecognitionFailure> configurationFailure{};
};

ConversationSpeechFeedback conversationSpeechFeedback(const ConversationState& state, const AppLocalizations& texts);

// The corrected form of the main conversation's turn a practice was started on; absent when
// that turn is gone or has no correction.
std::optional<QString> trainingSentenceOf(const TurnList& mainConversation, const QString& sourceTurnId);

} // namespace kelmora
