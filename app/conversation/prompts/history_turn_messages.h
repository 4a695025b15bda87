#pragma once

#include "app/conversation/prompts/compact_json_writer.h"
#include "app/conversation/prompts/prompt_message.h"
#include "app/core/model/conversation_turn.h"

namespace kelmora {

// Writes the learner goal, goal evidence, topic flag and topic notes of a reply, in that order;
// a reply without them (or none at all) gives nulls and empty lists.
void historyGoalKeys(CompactJsonObjectWriter& object, const TutorReply* reply);

// One stored exchange as the request shows it: the learner's message as `user`, then the
// reply as the compact JSON object the model was asked to return (persona or plain form).
// A blank message, reply, correction or explanation is an invalid input.
PromptMessages historyTurnMessages(const ConversationTurn& turn, bool persona);

} // namespace kelmora
