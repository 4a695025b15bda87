#include "app/conversation/guards/sentence_comparison.h"
#include "app/conversation/guards/tutor_correction_guard.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

using namespace Qt::Literals::StringLiterals;
using Verdict = TutorCorrectionGuardVerdict;

TEST(SentenceComparisonTest, NormalisesWhatDoesNotCount)
{
    const std::vector<std::pair<QString, QString>> cases{
        {u"  I DON\u2019T know \u201Cwhy\u201D\u2026?! "_s, u"i don't know \"why\""_s},
        {u"It\u02BCs\t\n fine ,;: "_s, u"it's fine"_s},
        {u"\u2018a\u2019 \u201Eb\u201F"_s, u"'a' \"b\""_s},
        {u"...!?"_s, QString()},
        {u"\u00A0\uFEFF"_s, QString()},
        {u"Wait . . . ok"_s, u"wait . . . ok"_s},
    };
    for (const auto& [text, normalized] : cases)
        EXPECT_EQ(normalizeSentenceForComparison(text), normalized);
}

TEST(SentenceComparisonTest, AnEmptyLearnerMessageIsNeverRepeated)
{
    EXPECT_TRUE(isCorrectionIdenticalToLearnerMessage(u"I don\u2019t know."_s, u"i  DON'T know"_s));
    EXPECT_FALSE(isCorrectionIdenticalToLearnerMessage(QString(), QString()));
    EXPECT_FALSE(isCorrectionIdenticalToLearnerMessage(u"..."_s, u" ! "_s));
    EXPECT_FALSE(isCorrectionIdenticalToLearnerMessage(u"I went home."_s, u"I go home."_s));
}

struct VerdictCase {
    const char* name;
    QString learner;
    QString correction;
    Verdict verdict;
};

TEST(TutorCorrectionGuardTest, DecidesByTheFirstStepThatApplies)
{
    const std::vector<VerdictCase> cases{
        {"casing, quotes, spacing and final punctuation", u"i dont   know \u201Cit\u201D"_s, u"I dont know \"it\"."_s,
         Verdict::identical},
        {"a blank learner message is never identical", u"   "_s, u"   "_s, Verdict::sameWords},
        {"an empty correction of an empty message", QString(), QString(), Verdict::sameWords},
        {"a cut of the message", u"Yesterday I went to the park with my dog"_s, u"I went to the park"_s,
         Verdict::sameWords},
        {"punctuation is not compared", u"I am happy. I go home."_s, u"I am happy, I go home."_s, Verdict::sameWords},
        {"apostrophes are not compared", u"Its my dog."_s, u"It\u2019s my dog!"_s, Verdict::sameWords},
        {"words out of order are no cut", u"I went home"_s, u"home I went"_s, Verdict::keep},
        {"two sentences made one", u"I go to school yesterday. Then I play football with friends."_s,
         u"I went to school yesterday, then I played football with my friends."_s, Verdict::multiSentence},
        {"two words after the break", u"I go to school. Then I play."_s, u"I went to school, then I played."_s,
         Verdict::keep},
        {"the window starts after the break", u"Hi. My name is Anna and I like cats very much."_s,
         u"My name is Anna and I like cats a lot."_s, Verdict::keep},
        {"a correction without words", u"Hi there"_s, u"..."_s, Verdict::keep},
        {"a message without words", u"?!"_s, u"Hello there."_s, Verdict::keep},
        {"a question mark breaks", u"Do you know it? Yes I know it well."_s, u"Do you know it, yes I know it well."_s,
         Verdict::sameWords},
        {"an exclamation mark breaks", u"I like it so! Then we go now home."_s,
         u"I like it so much, then we go home now."_s, Verdict::multiSentence},
        {"a comma does not break", u"I like it so, then we go now home."_s,
         u"I like it so much, then we go home now."_s, Verdict::keep},
        // Contractions count as two words, possessives as one.
        {"can't", u"I can't. So we go home."_s, u"I cannot, so we go home."_s, Verdict::multiSentence},
        {"won't", u"I won't. We go home now."_s, u"I will not, we go home now."_s, Verdict::multiSentence},
        {"let's", u"Let's go. We go home now."_s, u"Let us go, we go home now."_s, Verdict::multiSentence},
        {"isn't", u"It isn't. We go home now."_s, u"It is not, we go home now."_s, Verdict::multiSentence},
        {"I'm", u"I'm tired. We go home now."_s, u"I am tired, we go home now."_s, Verdict::multiSentence},
        {"it's with a curly apostrophe", u"It\u2019s ok. We can go now."_s, u"It is okay, we can go now."_s,
         Verdict::multiSentence},
        {"John's", u"John's car. We like it a lot."_s, u"John's new car, we like it a lot."_s, Verdict::keep},
        {"a lone surrogate", u"I go to school"_s + QChar(0xD800) + u". Then I play football with friends."_s,
         u"I went to school, then I played football with my friends."_s, Verdict::multiSentence},
    };
    for (const VerdictCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tutorCorrectionGuardVerdict(c.correction, c.learner), c.verdict);
    }
}

TutorReply replyWithCorrection(const QString& correction)
{
    TutorReply reply;
    reply.reply = u"Nice! What did you do there?"_s;
    reply.learnerTranslations.insertOrAssign(u"pl"_s, u"Super! Co tam robiłeś?"_s);
    reply.correctionKind = CorrectionKind::natural;
    reply.correctionEnglishForm = correction;
    reply.correctionExplanation = u"Użyj czasu przeszłego."_s;
    reply.dialectDifferences
        = {DialectDifference{u"fall"_s, u"autumn"_s, DialectDifferenceKind::word, u"In fall."_s, {}}};
    reply.topicNotes = TopicNotes{u"the park"_s, u"the dog"_s, {u"school"_s}, {u"my cat"_s}};
    reply.move = u"ask"_s;
    reply.errorScan = QStringList{u"I go|tense"_s};
    reply.learnerGoal = LearnerGoal::chat;
    reply.goalEvidence = u"small talk"_s;
    reply.topicChanged = false;
    return reply;
}

TEST(TutorReplyWithGuardedCorrectionTest, DropsOnlyTheCorrection)
{
    const TutorReply reply = replyWithCorrection(u"I went to the park."_s);
    const TutorCorrectionGuardResult dropped = tutorReplyWithGuardedCorrection(reply, u"I went to the park"_s);
    EXPECT_EQ(dropped.verdict, Verdict::identical);
    const TutorReply& kept = dropped.reply;
    EXPECT_EQ(kept.reply, reply.reply);
    EXPECT_EQ(kept.learnerTranslations.keys(), QStringList{u"pl"_s});
    EXPECT_EQ(*kept.learnerTranslations.find(u"pl"_s), *reply.learnerTranslations.find(u"pl"_s));
    EXPECT_EQ(kept.topicNotes->toJson(), reply.topicNotes->toJson());
    EXPECT_EQ(kept.move, reply.move);
    EXPECT_EQ(kept.errorScan, reply.errorScan);
    EXPECT_EQ(kept.learnerGoal, reply.learnerGoal);
    EXPECT_EQ(kept.goalEvidence, reply.goalEvidence);
    EXPECT_EQ(kept.topicChanged, reply.topicChanged);
    EXPECT_FALSE(kept.correctionKind);
    EXPECT_FALSE(kept.correctionEnglishForm);
    EXPECT_FALSE(kept.correctionExplanation);
    EXPECT_TRUE(kept.dialectDifferences.isEmpty());
}

TEST(TutorReplyWithGuardedCorrectionTest, KeepsARealCorrectionOrNone)
{
    const TutorCorrectionGuardResult kept
        = tutorReplyWithGuardedCorrection(replyWithCorrection(u"I went to the park."_s), u"I go to the park"_s);
    EXPECT_EQ(kept.verdict, Verdict::keep);
    EXPECT_EQ(kept.reply.correctionEnglishForm, u"I went to the park."_s);
    EXPECT_EQ(kept.reply.dialectDifferences.size(), 1);

    TutorReply withoutCorrection = replyWithCorrection(QString());
    withoutCorrection.correctionEnglishForm.reset();
    const TutorCorrectionGuardResult none = tutorReplyWithGuardedCorrection(withoutCorrection, u"I go home"_s);
    EXPECT_EQ(none.verdict, Verdict::keep);
    EXPECT_EQ(none.reply.correctionExplanation, withoutCorrection.correctionExplanation);
    EXPECT_EQ(none.reply.dialectDifferences.size(), 1);
}

TEST(TutorCorrectionGuardTest, NamesTheDiagnosticReason)
{
    EXPECT_EQ(correctionGuardReason(Verdict::keep), std::nullopt);
    EXPECT_EQ(correctionGuardReason(Verdict::identical), u"identical"_s);
    EXPECT_EQ(correctionGuardReason(Verdict::sameWords), u"same_words"_s);
    EXPECT_EQ(correctionGuardReason(Verdict::multiSentence), u"multi_sentence"_s);
    EXPECT_EQ(textForm(Verdict::sameWords), u"TutorCorrectionGuardVerdict.sameWords"_s);
}

TEST(TutorCorrectionGuardTest, ALongCorrectionNeedsNoTableOfBothLengths)
{
    // 1,500 learner tokens with sentence ends against 50,000 correction tokens: three tables of
    // both lengths would take about a gigabyte.
    const QString learner = u"I go to school. Then I play football. "_s.repeated(150);
    const QString correction = u"I went to school and then played football with my friends "_s.repeated(5000);
    EXPECT_EQ(tutorCorrectionGuardVerdict(correction, learner), Verdict::multiSentence);
    // And a mebibyte of learner message against a short correction.
    EXPECT_EQ(tutorCorrectionGuardVerdict(u"I went to school, then I played football."_s, learner.repeated(28)),
              Verdict::multiSentence);
}

} // namespace
} // namespace kelmora::test
