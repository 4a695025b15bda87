#include "tests/app/conversation/guards/reference_correction_guard.h"

#include "base/ecma_regex.h"
#include "base/text.h"

#include <QHash>

#include <algorithm>

namespace kelmora::test {

namespace {

bool containsRun(const QStringList& haystack, const QStringList& needle)
{
    if (needle.isEmpty())
        return true;
    for (qsizetype at = 0; at + needle.size() <= haystack.size(); ++at) {
        if (haystack.mid(at, needle.size()) == needle)
            return true;
    }
    return false;
}

} // namespace

QStringList referenceComparisonWords(const QString& text)
{
    static const QRegularExpression letterRun = ecmaRegex(u"[\\p{L}\\p{N}]+", EcmaRegexOption::Unicode);
    QString plain = text::toLower(text);
    for (const char16_t apostrophe : {u'\'', u'\u2018', u'\u2019', u'\u02BC'})
        plain.remove(QChar(apostrophe));
    QStringList words;
    auto matches = letterRun.globalMatch(ecmaSubject(plain));
    while (matches.hasNext())
        words.append(matches.next().captured());
    return words;
}

std::vector<WordToken> referenceWordTokens(const QString& text)
{
    static const QRegularExpression word
        = ecmaRegex(u"[\\p{L}\\p{N}]+(?:['’][\\p{L}\\p{N}]+)?", EcmaRegexOption::Unicode);
    std::vector<WordToken> tokens;
    auto matches = word.globalMatch(ecmaSubject(text));
    while (matches.hasNext()) {
        const auto match = matches.next();
        QString w = text::toLower(QStringView(text).mid(match.capturedStart(), match.capturedLength()));
        w.replace(QChar(0x2019), u'\'');
        appendWordTokens(tokens, w, match.capturedStart(), match.capturedEnd());
    }
    return tokens;
}

QString referenceNormalizeSentenceForComparison(const QString& text)
{
    static const QRegularExpression whiteSpace = ecmaRegex(u"\\s+");
    static const QRegularExpression trailingPunctuation = ecmaRegex(u"[.!?…,;:\\s]+$");
    QString normalized = text;
    for (const char16_t apostrophe : {u'\u2018', u'\u2019', u'\u02BC'})
        normalized.replace(QChar(apostrophe), u'\'');
    for (const char16_t quote : {u'\u201C', u'\u201D', u'\u201E', u'\u201F'})
        normalized.replace(QChar(quote), u'"');
    normalized = ecmaReplace(whiteSpace, text::toLower(normalized), u" ");
    return ecmaReplace(trailingPunctuation, text::trim(normalized), {});
}

CorrectionWindow referenceAlignCorrectionWindow(const std::vector<int>& rows, const std::vector<int>& columns)
{
    constexpr quint64 costUnit = quint64(1) << 32;
    constexpr quint64 noTies = quint64(1) << 31;
    struct Cell {
        quint64 key;
        qsizetype start;
    };
    const qsizetype n = columns.size();
    std::vector<Cell> previous(n + 1);
    std::vector<Cell> current(n + 1);
    for (qsizetype j = 0; j <= n; ++j)
        previous[j] = {noTies, j};
    for (qsizetype i = 1; i <= qsizetype(rows.size()); ++i) {
        Cell left = {quint64(i) * costUnit + noTies, 0};
        current[0] = left;
        for (qsizetype j = 1; j <= n; ++j) {
            Cell best = previous[j - 1];
            best.key = columns[j - 1] == rows[i - 1] ? best.key - 1 : best.key + costUnit;
            const Cell above{previous[j].key + costUnit, previous[j].start};
            if (above.key < best.key)
                best = above;
            left.key += costUnit;
            if (left.key < best.key)
                best = left;
            current[j] = best;
            left = best;
        }
        std::swap(previous, current);
    }
    qsizetype end = 0;
    for (qsizetype j = 1; j <= n; ++j) {
        if (previous[j].key < previous[end].key)
            end = j;
    }
    return {previous[end].start, end};
}

TutorCorrectionGuardVerdict referenceTutorCorrectionGuardVerdict(const QString& correction,
                                                                 const QString& learnerMessage)
{
    using Verdict = TutorCorrectionGuardVerdict;
    const QString learner = referenceNormalizeSentenceForComparison(learnerMessage);
    if (!learner.isEmpty() && learner == referenceNormalizeSentenceForComparison(correction))
        return Verdict::identical;
    const QStringList correctionWords = referenceComparisonWords(correction);
    const QStringList learnerWords = referenceComparisonWords(learnerMessage);
    if (correctionWords.isEmpty() ? learnerWords.isEmpty() : containsRun(learnerWords, correctionWords))
        return Verdict::sameWords;
    const std::vector<WordToken> correctionTokens = referenceWordTokens(correction);
    const std::vector<WordToken> learnerTokens = referenceWordTokens(learnerMessage);
    if (correctionTokens.empty() || learnerTokens.empty())
        return Verdict::keep;
    QHash<QString, int> ids;
    std::vector<int> columns;
    for (const WordToken& token : learnerTokens)
        columns.push_back(*ids.insert(token.text, ids.value(token.text, int(ids.size()))));
    std::vector<int> rows;
    for (const WordToken& token : correctionTokens)
        rows.push_back(ids.value(token.text, -1));
    const CorrectionWindow window = referenceAlignCorrectionWindow(rows, columns);
    const qsizetype count = learnerTokens.size();
    for (qsizetype i = 1; i < count; ++i) {
        const qsizetype from = learnerTokens[i - 1].end;
        const QStringView between
            = QStringView(learnerMessage).mid(from, std::max<qsizetype>(0, learnerTokens[i].start - from));
        const bool breaks = between.contains(u'.') || between.contains(u'?') || between.contains(u'!');
        if (breaks && i >= 3 && i <= count - 3 && window.start + 3 <= i && i <= window.end - 3)
            return Verdict::multiSentence;
    }
    return Verdict::keep;
}

} // namespace kelmora::test
