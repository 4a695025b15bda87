/*
 * Cuts text into lower-cased words in two ways: comparisonWords returns bare words without
 * apostrophes, while wordTokens keeps each word's place in the original text and has
 * appendWordTokens split contractions. Both scan by code point through pointAt, whose returned
 * length moves the position on, so a surrogate pair is classified as one character.
 */
#include "app/conversation/guards/correction_words.h"

#include "base/text.h"

#include <QChar>

#include <utility>

namespace kelmora {

using namespace Qt::Literals::StringLiterals;

namespace {

// Scanned by hand: a regular expression made these the larger part of the guard's time.

// The code point at `at` and its length in units; a lone surrogate is U+FFFD.
std::pair<char32_t, qsizetype> pointAt(QStringView text, qsizetype at)
{
    const char16_t unit = text[at].unicode();
    if (QChar::isHighSurrogate(unit) && at + 1 < text.size() && QChar::isLowSurrogate(text[at + 1].unicode()))
        return {QChar::surrogateToUcs4(unit, text[at + 1].unicode()), 2};
    if (QChar::isSurrogate(unit))
        return {0xFFFD, 1};
    return {unit, 1};
}

// The end of the run of letters and digits from `at`.
qsizetype endOfRun(QStringView text, qsizetype at)
{
    while (at < text.size()) {
        const auto [point, length] = pointAt(text, at);
        if (!QChar::isLetterOrNumber(point))
            break;
        at += length;
    }
    return at;
}

// U+02BC itself counts as a letter and would stay inside a word if it weren't deleted; the other
// three would split the word in two.
bool isDeletedApostrophe(char16_t unit)
{
    return unit == u'\'' || unit == u'\u2018' || unit == u'\u2019' || unit == u'\u02BC';
}

} // namespace

void appendWordTokens(std::vector<WordToken>& tokens, const QString& w, qsizetype start, qsizetype end)
{
    auto two = [&](QStringView first, const QString& second) {
        tokens.push_back({first.toString(), start, end});
        tokens.push_back({second, start, end});
    };
    const qsizetype n = w.size();
    // This and "won't" must come before the general "n't" rule, which would turn them into "ca"
    // and "wo".
    if (w == u"can't")
        return two(u"can", QStringLiteral("not"));
    if (w == u"won't")
        return two(u"will", QStringLiteral("not"));
    if (w == u"let's")
        return two(u"let", QStringLiteral("us"));
    // Four units or more leave at least one before the ending: "don't" has five, so the first two
    // give "do", followed by "not".
    if (w.endsWith(u"n't") && n >= 4)
        return two(QStringView(w).left(n - 3), QStringLiteral("not"));
    static const std::pair<QStringView, QStringView> endings[]
        = {{u"'m", u"am"}, {u"'re", u"are"}, {u"'ll", u"will"}, {u"'ve", u"have"}, {u"'d", u"would"}};
    for (const auto& [ending, word] : endings) {
        if (w.endsWith(ending) && n > ending.size())
            return two(QStringView(w).left(n - ending.size()), word.toString());
    }
    static const QStringList takesIs{u"it"_s,  u"that"_s, u"there"_s, u"he"_s,    u"she"_s, u"what"_s,
                                     u"who"_s, u"how"_s,  u"here"_s,  u"where"_s, u"this"_s};
    // After other words "'s" may be a possessive, so only these are split: "it's" gives "it" and
    // "is".
    if (w.endsWith(u"'s") && takesIs.contains(QStringView(w).left(n - 2)))
        return two(QStringView(w).left(n - 2), QStringLiteral("is"));
    tokens.push_back({w, start, end});
}

QStringList comparisonWords(const QString& text)
{
    // Deleted before the scan: the units on either side of one may pair up.
    QString lower = text::toLower(text);
    lower.removeIf([](QChar unit) { return isDeletedApostrophe(unit.unicode()); });
    QStringList words;
    QString word;
    for (qsizetype at = 0; at < lower.size();) {
        const auto [point, length] = pointAt(lower, at);
        if (QChar::isLetterOrNumber(point)) {
            word.append(lower.constData() + at, length);
        } else if (!word.isEmpty()) {
            words.append(std::exchange(word, QString()));
        }
        at += length;
    }
    // A word that runs to the end of the text has no separator after it to store it.
    if (!word.isEmpty())
        words.append(word);
    return words;
}

std::vector<WordToken> wordTokens(const QString& text)
{
    std::vector<WordToken> tokens;
    for (qsizetype at = 0; at < text.size();) {
        const auto [point, length] = pointAt(text, at);
        if (!QChar::isLetterOrNumber(point)) {
            at += length;
            continue;
        }
        const qsizetype start = at;
        qsizetype end = endOfRun(text, at + length);
        if (end < text.size() && (text[end] == u'\'' || text[end] == u'\u2019')) {
            const qsizetype after = endOfRun(text, end + 1);
            // The apostrophe joins only when a letter or digit follows, so "dogs' " gives "dogs".
            // One join is made per word: "rock'n'roll" gives "rock'n" and "roll".
            if (after > end + 1)
                end = after;
        }
        QString w = text::toLower(QStringView(text).mid(start, end - start));
        // The contraction rules match the straight apostrophe only. The span was measured in the
        // original text, so changes to this copy don't shift it.
        w.replace(QChar(0x2019), u'\'');
        appendWordTokens(tokens, w, start, end);
        at = end;
    }
    return tokens;
}

} // namespace kelmora
