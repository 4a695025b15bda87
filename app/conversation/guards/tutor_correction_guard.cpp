/*
 * Judges whether a tutor's correction is worth showing next to the learner's message, and rebuilds
 * the reply without it when it is not. The verdict tries three tests in turn, and the first that
 * applies decides: identical text, the same words as one contiguous run, and a span that crosses a
 * sentence end. The last test aligns the two word lists as integer ids. Sentence breaks and the
 * aligned window are both measured in indexes of the learner's tokens, which is what makes them
 * comparable.
 */
#include "app/conversation/guards/tutor_correction_guard.h"

#include "app/conversation/guards/correction_window_alignment.h"
#include "app/conversation/guards/correction_words.h"
#include "app/conversation/guards/sentence_comparison.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace kelmora {

namespace {

// Words on each side of a sentence end that make a correction span two sentences.
constexpr qsizetype windowMargin = 3;

// `needle` occurs as one contiguous run in `haystack` (Knuth–Morris–Pratt, linear).
bool containsRun(const QStringList& haystack, const QStringList& needle)
{
    // With an empty needle the scan below would read needle[0], which does not exist.
    if (needle.isEmpty())
        return true;
    if (needle.size() > haystack.size())
        return false;
    // fallback[i] is the length of the longest proper prefix of needle that also ends at i: "the
    // cat the dog" gives 0, 0, 1, 0.
    std::vector<qsizetype> fallback(needle.size(), 0);
    for (qsizetype i = 1, k = 0; i < needle.size(); ++i) {
        while (k > 0 && needle[i] != needle[k])
            k = fallback[k - 1];
        if (needle[i] == needle[k])
            ++k;
        fallback[i] = k;
    }
    for (qsizetype i = 0, k = 0; i < haystack.size(); ++i) {
        // A mismatch shortens the match instead of moving back in haystack. With that needle, "the
        // cat the" followed by "cat" drops k from 3 to 1, and "cat" then raises it to 2.
        while (k > 0 && haystack[i] != needle[k])
            k = fallback[k - 1];
        if (haystack[i] == needle[k])
            ++k;
        // Returning at once also keeps needle[k] in range for the next round.
        if (k == needle.size())
            return true;
    }
    return false;
}

bool isSameWords(const QString& correction, const QString& learnerMessage)
{
    const QStringList correctionWords = comparisonWords(correction);
    const QStringList learnerWords = comparisonWords(learnerMessage);
    // An empty run would otherwise count as found in every message.
    if (correctionWords.isEmpty())
        return learnerWords.isEmpty();
    return containsRun(learnerWords, correctionWords);
}

// Token indexes i that start a new sentence: the text since the previous token holds . ? or !.
std::vector<qsizetype> sentenceBreaks(const QString& text, const std::vector<WordToken>& tokens)
{
    std::vector<qsizetype> breaks;
    for (qsizetype i = 1; i < qsizetype(tokens.size()); ++i) {
        const qsizetype from = tokens[i - 1].end;
        // The clamp matters when tokens touch or overlap: a negative length would make mid return
        // the whole rest of the text.
        const QStringView between = QStringView(text).mid(from, std::max<qsizetype>(0, tokens[i].start - from));
        if (between.contains(u'.') || between.contains(u'?') || between.contains(u'!'))
            breaks.push_back(i);
    }
    return breaks;
}

// The span of learner tokens the correction stands for.
CorrectionWindow alignWindow(const std::vector<WordToken>& correction, const std::vector<WordToken>& learner)
{
    // Each distinct learner word gets the next free id, and a repeated word shares one: "the dog
    // and the cat" becomes 0, 1, 2, 0, 3. Correction words the learner did not use become -1, an
    // id no column has, so "the big cat" becomes 0, -1, 3.
    QHash<QString, int> learnerIds;
    std::vector<int> columns;
    for (const WordToken& token : learner) {
        auto id = learnerIds.constFind(token.text);
        if (id == learnerIds.constEnd())
            id = learnerIds.insert(token.text, int(learnerIds.size()));
        columns.push_back(*id);
    }
    std::vector<int> rows;
    for (const WordToken& token : correction)
        rows.push_back(learnerIds.value(token.text, -1));
    return alignCorrectionWindow(rows, columns);
}

} // namespace

std::optional<QString> correctionGuardReason(TutorCorrectionGuardVerdict verdict)
{
    switch (verdict) {
    case TutorCorrectionGuardVerdict::keep:
        return std::nullopt;
    case TutorCorrectionGuardVerdict::identical:
        return QStringLiteral("identical");
    case TutorCorrectionGuardVerdict::sameWords:
        return QStringLiteral("same_words");
    case TutorCorrectionGuardVerdict::multiSentence:
        return QStringLiteral("multi_sentence");
    }
    // Reached only by a value outside the enumerators. With no default case, compilers can warn
    // when a new verdict is not handled.
    return std::nullopt;
}

TutorCorrectionGuardResult tutorReplyWithGuardedCorrection(const TutorReply& reply, const QString& learnerMessage)
{
    // Must come first, since the optional is dereferenced below.
    if (!reply.correctionEnglishForm)
        return {reply, TutorCorrectionGuardVerdict::keep};
    const TutorCorrectionGuardVerdict verdict
        = tutorCorrectionGuardVerdict(*reply.correctionEnglishForm, learnerMessage);
    if (verdict == TutorCorrectionGuardVerdict::keep)
        return {reply, verdict};
    return {tutorReplyWithoutCorrection(reply), verdict};
}

TutorReply tutorReplyWithoutCorrection(const TutorReply& reply)
{
    // Fields are copied one by one onto a fresh reply, so a field added to TutorReply is left at
    // its default here until it is copied too.
    TutorReply withoutCorrection;
    withoutCorrection.reply = reply.reply;
    withoutCorrection.learnerTranslations = reply.learnerTranslations;
    withoutCorrection.topicNotes = reply.topicNotes;
    withoutCorrection.move = reply.move;
    withoutCorrection.errorScan = reply.errorScan;
    withoutCorrection.learnerGoal = reply.learnerGoal;
    withoutCorrection.goalEvidence = reply.goalEvidence;
    withoutCorrection.topicChanged = reply.topicChanged;
    return withoutCorrection;
}

TutorCorrectionGuardVerdict tutorCorrectionGuardVerdict(const QString& correction, const QString& learnerMessage)
{
    if (isCorrectionIdenticalToLearnerMessage(correction, learnerMessage))
        return TutorCorrectionGuardVerdict::identical;
    // Comes before the sentence test, so a correction that copies words across a sentence end is
    // reported as sameWords, not multiSentence.
    if (isSameWords(correction, learnerMessage))
        return TutorCorrectionGuardVerdict::sameWords;
    const std::vector<WordToken> correctionTokens = wordTokens(correction);
    const std::vector<WordToken> learnerTokens = wordTokens(learnerMessage);
    if (correctionTokens.empty() || learnerTokens.empty())
        return TutorCorrectionGuardVerdict::keep;

    // A break can only lie inside a window with the margin on both sides when it has the margin
    // inside the message; without one the alignment cannot change the verdict.
    const qsizetype learnerCount = learnerTokens.size();
    std::vector<qsizetype> breaks;
    for (const qsizetype i : sentenceBreaks(learnerMessage, learnerTokens)) {
        // With 8 words, breaks at 3 to 5 pass. A message of fewer than six words has none that
        // does.
        if (i >= windowMargin && i <= learnerCount - windowMargin)
            breaks.push_back(i);
    }
    if (breaks.empty())
        return TutorCorrectionGuardVerdict::keep;
    const CorrectionWindow window = alignWindow(correctionTokens, learnerTokens);
    for (const qsizetype i : breaks) {
        // One break is enough. For a window from 2 to 9, a break at 5 or 6 counts, while 4 or 7 is
        // too near an edge.
        if (window.start + windowMargin <= i && i <= window.end - windowMargin)
            return TutorCorrectionGuardVerdict::multiSentence;
    }
    return TutorCorrectionGuardVerdict::keep;
}

} // namespace kelmora
