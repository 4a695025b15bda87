#pragma once

#include "app/conversation/guards/learner_message_limit.h"
#include "app/conversation/guards/tutor_correction_guard.h"

namespace kelmora {

// The longest correction the guard aligns with the learner's message, in UTF-16 units: the
// longest message a learner can send. The alignment's time grows with the product of the two
// texts' lengths, and the model's text has no such limit.
inline constexpr qsizetype guardedCorrectionLimit = learnerMessageLimit;

// tutorReplyWithGuardedCorrection, except that a correction over the limit is dropped as
// `multiSentence` without aligning it: no single sentence of a learner's message is that long.
TutorCorrectionGuardResult tutorReplyWithBoundedCorrectionGuard(const TutorReply& reply, const QString& learnerMessage);

} // namespace kelmora
