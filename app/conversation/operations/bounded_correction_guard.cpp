#include "app/conversation/operations/bounded_correction_guard.h"

namespace kelmora {

TutorCorrectionGuardResult tutorReplyWithBoundedCorrectionGuard(const TutorReply& reply, const QString& learnerMessage)
{
    if (!reply.correctionEnglishForm || reply.correctionEnglishForm->size() <= guardedCorrectionLimit)
        return tutorReplyWithGuardedCorrection(reply, learnerMessage);
    // Too long to align in bounded time: dropped as the guard drops a correction across sentences.
    return TutorCorrectionGuardResult{tutorReplyWithoutCorrection(reply), TutorCorrectionGuardVerdict::multiSentence};
}

} // namespace kelmora
