/*
 * Holds the production word scanner, sentence normaliser and correction verdict to the results of
 * a reference implementation. One test feeds both sides nearly the whole Unicode range. The other
 * builds random learner texts from awkward pieces, derives a correction from each, and compares
 * every stage. Expected values are never written out, so a deliberate change of behaviour has to
 * be made in the reference too.
 */
#include "app/conversation/guards/correction_words.h"
#include "app/conversation/guards/sentence_comparison.h"
#include "app/conversation/guards/tutor_correction_guard.h"
#include "tests/app/conversation/guards/reference_correction_guard.h"
#include "tests/support/qt_printers.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

using namespace Qt::Literals::StringLiterals;

// Pieces of text where the scanned words and the regular expressions could part: contractions,
// every kind of apostrophe and quote, white space ECMAScript counts and the one it does not
// (U+0085), letters and digits beyond ASCII (a final sigma, a dotted capital I that lower-cases to
// two units, Arabic and Roman numerals, a fraction), marks, pairs of surrogates and lone ones.
const QStringList& pieces()
{
    // Built once and returned by reference, since the generators below index into it for each
    // piece they draw.
    static const QStringList all{
        u"I"_s,
        u"go"_s,
        u"went"_s,
        u"to"_s,
        u"school"_s,
        u"the"_s,
        u"it"_s,
        u"can't"_s,
        u"won't"_s,
        u"let's"_s,
        u"isn't"_s,
        u"I'm"_s,
        u"you're"_s,
        u"we'll"_s,
        u"they've"_s,
        u"he'd"_s,
        u"it's"_s,
        u"John's"_s,
        u"it\u2019s"_s,
        u"don\u2019t"_s,
        u"n't"_s,
        u"'s"_s,
        u"a'b'c"_s,
        u"\u2018a\u2019"_s,
        u"It\u02BCs"_s,
        u"\u201Cwhy\u201D"_s,
        u"\u201Eb\u201F"_s,
        u"."_s,
        u"?"_s,
        u"!"_s,
        u","_s,
        u";"_s,
        u":"_s,
        u"\u2026"_s,
        u" "_s,
        u"  "_s,
        u"\t"_s,
        u"\n"_s,
        u"\u00A0"_s,
        u"\u0085"_s,
        u"\u2028"_s,
        u"\uFEFF"_s,
        u"\u3000"_s,
        u"\u2009"_s,
        u"Stra\u00DFe"_s,
        u"\u039F\u0394\u039F\u03A3"_s,
        u"\u0130stanbul"_s,
        u"caf\u00E9"_s,
        u"cafe\u0301"_s,
        u"\u0663\u0664"_s,
        u"\u216B"_s,
        u"\u00BD"_s,
        u"42"_s,
        u"x2"_s,
        u"\U0001D400\U0001D401"_s,
        u"\U0001F600"_s,
        QString(QChar(0xD800)),
        QString(QChar(0xDC00)),
        u"a"_s + QChar(0xD835) + u"'"_s + QChar(0xDC00),
        u"-"_s,
        u"\""_s,
    };
    return all;
}

// A space follows about two pieces in three. The others run into their neighbour, which yields
// words no list would hold, such as "can't" and "'s" joined to "can't's".
QString generatedText(QRandomGenerator& random, int pieceCount)
{
    QString text;
    for (int i = 0; i < pieceCount; ++i) {
        text += pieces()[random.bounded(int(pieces().size()))];
        if (random.bounded(3) != 0)
            text += u' ';
    }
    return text;
}

// A correction made of the learner's pieces, some changed, dropped or added, or unrelated text.
QString correctionOf(QRandomGenerator& random, const QString& learner)
{
    if (random.bounded(5) == 0)
        return generatedText(random, 1 + random.bounded(40));
    // Splitting keeps empty entries where spaces meet, and even an empty text gives one entry, so
    // the bounds drawn below are at least 1.
    QStringList words = learner.split(u' ');
    const int from = random.bounded(int(words.size()));
    // The stretch has at least one word and stays inside the list: with 10 words and from = 7, the
    // length is 1 to 3.
    words = words.mid(from, 1 + random.bounded(int(words.size()) - from));
    // Of ten rolls, one swaps the word, one empties it, one adds a full stop and seven keep it. An
    // emptied word still takes part in the join, so it leaves two spaces in a row rather than
    // closing the gap.
    for (QString& word : words) {
        const int roll = random.bounded(10);
        if (roll == 0)
            word = pieces()[random.bounded(int(pieces().size()))];
        else if (roll == 1)
            word.clear();
        else if (roll == 2)
            word += u'.';
    }
    return words.join(u' ');
}

// Folds text and position into one printable string, so that a token with the right text at the
// wrong place still fails. Text "go" with start 2 and end 4 becomes "go@2-4".
std::vector<QString> tokenTexts(const std::vector<WordToken>& tokens)
{
    std::vector<QString> texts;
    for (const WordToken& token : tokens)
        texts.push_back(token.text + u'@' + QString::number(token.start) + u'-' + QString::number(token.end));
    return texts;
}

TEST(CorrectionGuardEquivalenceTest, ScannedWordsAreTheRegularExpressionsWordsForEveryCodePoint)
{
    QString everyPoint;
    // Surrogate code points need no pair themselves, so the loop adds them as lone units. The
    // space after each point keeps a high one from joining the low one that follows it, and keeps
    // neighbouring letters from merging into one word. The text comes to 65,535 × 2 + 1,048,576 ×
    // 3 = 3,276,798 units.
    for (char32_t point = 1; point <= 0x10FFFF; ++point) {
        if (QChar::requiresSurrogates(point)) {
            everyPoint += QChar(QChar::highSurrogate(point));
            everyPoint += QChar(QChar::lowSurrogate(point));
        } else {
            everyPoint += QChar(char16_t(point));
        }
        everyPoint += u' ';
    }
    EXPECT_EQ(comparisonWords(everyPoint), test::referenceComparisonWords(everyPoint));
    EXPECT_EQ(tokenTexts(wordTokens(everyPoint)), tokenTexts(test::referenceWordTokens(everyPoint)));
}

TEST(CorrectionGuardEquivalenceTest, WordsNormalisingAndVerdictsAreThoseOfTheFirstGuard)
{
    // The fixed seed replays the same 3000 pairs on every run, so a failing case can be
    // reproduced. Adding or removing a draw changes all the cases after it.
    QRandomGenerator random(40);
    for (int c = 0; c < 3000; ++c) {
        // Every tenth text may have up to 400 pieces, the others up to 40, which makes 300 cases
        // that can be long.
        const QString learner = generatedText(random, 1 + random.bounded(c % 10 == 0 ? 400 : 40));
        const QString correction = correctionOf(random, learner);
        SCOPED_TRACE((u"learner «"_s + learner + u"» correction «"_s + correction + u"»"_s).toStdString());
        // ASSERT ends the test at the first difference. With words and tokens compared ahead of
        // the verdict, a scanning mismatch is reported as such and not as a differing verdict.
        ASSERT_EQ(comparisonWords(learner), test::referenceComparisonWords(learner));
        ASSERT_EQ(tokenTexts(wordTokens(learner)), tokenTexts(test::referenceWordTokens(learner)));
        ASSERT_EQ(normalizeSentenceForComparison(learner), test::referenceNormalizeSentenceForComparison(learner));
        ASSERT_EQ(tutorCorrectionGuardVerdict(correction, learner),
                  test::referenceTutorCorrectionGuardVerdict(correction, learner));
    }
}

} // namespace
} // namespace kelmora::test
