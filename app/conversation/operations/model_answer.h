#pragma once

#include "app/conversation/client/completion_wire_protocol.h"
#include "app/conversation/client/language_model_exception.h"
#include "base/json.h"

#include <QString>

namespace kelmora {

// An operation's rejection of a model answer: its own code with the call's status, the model's
// text, the raw body, the operation and the request id; no repair instruction.
LanguageModelException unreadableAnswer(const QString& code, const RawCompletion& completion);

// The leading JSON object of the answer's text; an answer without one is unreadableAnswer(code).
json::Json answerObjectOf(const RawCompletion& completion, const QString& code);

} // namespace kelmora
