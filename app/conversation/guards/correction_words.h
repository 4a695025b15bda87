#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace kelmora {

// The words the correction guard compares. Letters and digits are the Unicode categories L and N,
// read by code point (a lone surrogate is neither).

// Lower-cased runs of letters and digits, with the text's apostrophes (' ‘ ’ ʼ) deleted first, so
// «don't» is «dont».
QStringList comparisonWords(const QString& text);

// A lower-cased word of letters and digits, which may hold one apostrophe between two runs (’
// written as '). A contraction gives two tokens sharing its span: «can't» is «can», «not»;
// «John's» stays one word.
struct WordToken {
    QString text;
    qsizetype start; // span of the whole word in the text
    qsizetype end;
};

std::vector<WordToken> wordTokens(const QString& text);

// The tokens of one lower-cased word found at [start, end): two for a contraction, else one.
void appendWordTokens(std::vector<WordToken>& tokens, const QString& word, qsizetype start, qsizetype end);

} // namespace kelmora
