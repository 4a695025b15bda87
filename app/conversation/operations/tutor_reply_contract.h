#pragma once

#include "app/core/model/tutor_reply.h"
#include "base/json.h"

#include <QString>

#include <functional>
#include <optional>

namespace kelmora {

// What the model is told when its tutor reply cannot be read.
namespace TutorReplyRepairInstructions {
// For an answer with other keys than the contract's, or without a leading JSON object.
extern const QString shape;
// For a blank or non-text reply or correction field.
extern const QString textFields;
} // namespace TutorReplyRepairInstructions

// Each check answers nothing when the answer object passes, else its repair instruction.
// The keys, less the tolerated ones, are exactly "reply", "correctionEnglishForm" and
// "correctionExplanation".
std::optional<QString> validateTutorReplyShape(const json::Json& object);
// "reply" and every non-null correction field are text that is not blank.
std::optional<QString> validateTutorReplyTextFields(const json::Json& object);
// Exactly one of the two correction fields is null (or missing).
bool hasHalfACorrection(const json::Json& object);

// How the request asked for the reply.
struct TutorReplyReading {
    bool persona = false;
    bool training = false;
    // The instruction for half a correction, asked for only when one is found.
    std::function<QString()> correctionPairInstruction;
};

// The reply the answer object stands for: the older explanation key renamed, the persona notes
// read (they never fail a reply) and removed, then the shape, text and pair checks. A failed
// check is a LanguageModelException missing_tutor_reply_fields or invalid_tutor_reply with the
// check's repair instruction and nothing else. A training reply never carries a correction.
TutorReply tutorReplyFromAnswer(json::Json object, const TutorReplyReading& reading);

} // namespace kelmora
