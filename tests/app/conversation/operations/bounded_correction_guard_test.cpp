#include "app/conversation/operations/bounded_correction_guard.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

using namespace Qt::Literals::StringLiterals;

TutorReply correcting(const QString& correction)
{
    TutorReply reply;
    reply.reply = u"Good."_s;
    reply.correctionEnglishForm = correction;
    reply.correctionExplanation = u"Czas."_s;
    reply.correctionKind = CorrectionKind::grammar;
    reply.move = u"ask"_s;
    return reply;
}

TEST(BoundedCorrectionGuard, AlignsUpToTheLimitAndDropsLongerCorrectionsUnaligned)
{
    // Two learner sentences with many words each: the alignment decides below the limit.
    const QString learner = u"I go to school every day. Then I play football with my friends."_s;
    const QString sentence = u"I went to school every day, then I played football with my friends. "_s;
    const QString atLimit = sentence.repeated(guardedCorrectionLimit / sentence.size()).left(guardedCorrectionLimit);
    const QString overLimit = atLimit + u"x"_s;

    EXPECT_EQ(tutorReplyWithBoundedCorrectionGuard(correcting(sentence), learner).verdict,
              tutorCorrectionGuardVerdict(sentence, learner));
    EXPECT_EQ(tutorReplyWithBoundedCorrectionGuard(correcting(atLimit), learner).verdict,
              tutorCorrectionGuardVerdict(atLimit, learner));

    const TutorCorrectionGuardResult dropped = tutorReplyWithBoundedCorrectionGuard(correcting(overLimit), learner);
    EXPECT_EQ(dropped.verdict, TutorCorrectionGuardVerdict::multiSentence);
    EXPECT_EQ(dropped.reply.reply, u"Good."_s);
    EXPECT_EQ(dropped.reply.move, u"ask"_s);
    EXPECT_FALSE(dropped.reply.correctionEnglishForm);
    EXPECT_FALSE(dropped.reply.correctionExplanation);
    EXPECT_FALSE(dropped.reply.correctionKind);

    TutorReply plain;
    plain.reply = u"Hi."_s;
    EXPECT_EQ(tutorReplyWithBoundedCorrectionGuard(plain, learner).verdict, TutorCorrectionGuardVerdict::keep);
}

} // namespace
} // namespace kelmora::test
