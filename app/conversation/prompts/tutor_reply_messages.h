#pragma once

#include "app/conversation/prompts/prompt_message.h"
#include "app/conversation/prompts/tutor_reply_request.h"
#include "base/locale.h"

#include <optional>

namespace kelmora {

// A tutor-reply request as it is sent, with what the reply parser needs to know about it.
struct TutorReplyMessages {
    PromptMessages messages{};
    QString learnerText{}; // trimmed
    bool training = false;
    bool personaPromptUsed = false;
    bool personaTutor = false;
};

// Builds the message list: system prompt, extra system text, greeting, training block, history,
// reminders, notes, exchange note, goal and closing reminders, paragraph rule, learner text.
// Blank inputs are a LanguageModelException "invalid_input"; a learner text over the message limit a
// LearnerMessageTooLongException; no learner language a StateError "learner_language_not_set";
// missing persona or language texts a StateError.
TutorReplyMessages buildTutorReplyMessages(const TutorReplyRequest& request,
                                           const std::optional<Locale>& learnerLanguage);

// The size of the list the request would send; nothing is sent.
RequestSize measureTutorReplyRequest(const TutorReplyRequest& request, const std::optional<Locale>& learnerLanguage);

} // namespace kelmora
