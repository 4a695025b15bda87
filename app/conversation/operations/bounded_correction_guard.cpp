#include "app/conversation/operations/bounded_correction_guard.h"

namespace kelmora {

TutorCorrectionGuardResult tutorReplyWithBoundedCorrectionGuard(const TutorReply& reply, const QString& learnerMessage)
{
    if (!reply.correctionEnglishForm || reply.correctionEnglishForm->size() <= guardedCorrectionLimit)
        return tutorReplyWithGuardedCorrection(reply, learnerMessage);
    // As the guard drops a correction: the reply and its notes without correction or dialect notes.
    TutorReply dropped;
    dropped.reply = reply.reply;
    dropped.learnerTranslations = reply.learnerTranslations;
    dropped.topicNotes = reply.topicNotes;
    dropped.move = reply.move;
    dropped.errorScan = reply.errorScan;
    dropped.learnerGoal = reply.learnerGoal;
    dropped.goalEvidence = reply.goalEvidence;
    dropped.topicChanged = reply.topicChanged;
    return TutorCorrectionGuardResult{std::move(dropped), TutorCorrectionGuardVerdict::multiSentence};
}

} // namespace kelmora
