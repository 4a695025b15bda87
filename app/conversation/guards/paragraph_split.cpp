/*
 * Lays out a text from lists of opening words, without taking any word from those lists into the
 * result. format() runs two passes in a fixed order: applySentenceStarts() finds each snippet in
 * the text, adds missing full stops and capitals, and apply() then turns white space at sentence
 * boundaries into blank lines. The second pass finds boundaries by punctuation and a following
 * capital or digit, so it depends on what the first has inserted. Both passes compare short keys
 * made of the leading words, and a snippet that matches nothing has no effect. Nothing is kept
 * between calls apart from the compiled expressions.
 */
#include "app/conversation/guards/paragraph_split.h"

#include "base/ecma_regex.h"
#include "base/json.h"
#include "base/text.h"

#include <QHash>
#include <QSet>
#include <QStringList>

namespace kelmora {

namespace {

using json::Json;

// Caps the keys of both passes. A longer snippet still matches, since only its first three words
// are compared.
constexpr qsizetype keyWordCount = 3;

const QRegularExpression& wordExpression()
{
    static const QRegularExpression expression = ecmaRegex(u"\\S+");
    return expression;
}

// Half-open range of UTF-16 offsets. They come from matching ecmaSubject(text) but are used to
// slice `text` itself, so the two must agree unit for unit.
struct Word {
    qsizetype start;
    qsizetype end;
};

// The word matches of `text`, at most `limit` of them.
std::vector<Word> wordsOf(const QString& text, qsizetype limit = -1)
{
    std::vector<Word> words;
    auto matches = wordExpression().globalMatch(ecmaSubject(text));
    while (matches.hasNext() && (limit < 0 || qsizetype(words.size()) < limit)) {
        const auto match = matches.next();
        words.push_back({match.capturedStart(), match.capturedEnd()});
    }
    return words;
}

QString wordText(const QString& text, const Word& word)
{
    return text.mid(word.start, word.end - word.start);
}

bool matches(const QRegularExpression& expression, const QString& text)
{
    return expression.match(ecmaSubject(text)).hasMatch();
}

// Lower-cased, U+2019 read as "'", without the punctuation at either end.
QString normalizedWord(const QString& word)
{
    // Matches a run of anything but letters, digits and underscore at either end, so inner marks
    // survive: “Don’t, becomes don't. A word made only of punctuation becomes empty, which
    // startKey() takes as a reason to drop the snippet.
    static const QRegularExpression edge
        = ecmaRegex(u"^[^\\p{L}\\p{N}_]+|[^\\p{L}\\p{N}_]+$", EcmaRegexOption::Unicode);
    QString plain = word;
    plain.replace(QChar(0x2019), u'\'');
    return ecmaReplace(edge, text::toLower(plain), {});
}

// The straight apostrophe is not in this set, so a key or word that begins with one keeps it.
bool isQuote(QChar c)
{
    return c == u'"' || c == QChar(0x201C) || c == QChar(0x201D) || c == QChar(0x2018) || c == QChar(0x2019);
}

// The second loop stops at `start`, so a text of nothing but quotes gives an empty string and not
// a negative length.
QString withoutQuotesAtEnds(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isQuote(text[start]))
        ++start;
    while (end > start && isQuote(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

// The normalised first words of a sentence snippet; nothing unless there are two or more and
// none of them is only punctuation.
std::optional<QStringList> startKey(const Json& snippet)
{
    // The lists hold whatever JSON values the answer contained; an element that is not a string is
    // passed over, not treated as an error.
    if (!snippet.is_string())
        return std::nullopt;
    const QString text = json::toQString(snippet.get_ref<const std::string&>());
    QStringList key;
    for (const Word& word : wordsOf(text, keyWordCount)) {
        QString normalized = normalizedWord(wordText(text, word));
        if (normalized.isEmpty())
            return std::nullopt;
        key.append(std::move(normalized));
    }
    // A one-word key would match at every later occurrence of that word, so at least two words are
    // required.
    if (key.size() < 2)
        return std::nullopt;
    return key;
}

// The first words of a text as they stand, punctuation inside them included.
QString paragraphKey(const QString& text)
{
    // Joining with one space makes the key independent of the white space between the words.
    // Quotes go only from the outer ends of the joined words, so a snippet and a sentence that
    // differ in an inner comma or quote have different keys.
    QStringList firstWords;
    for (const Word& word : wordsOf(text, keyWordCount))
        firstWords.append(wordText(text, word));
    return text::toLower(withoutQuotesAtEnds(firstWords.join(u' ')));
}

// A sentence start gets a capital only when that is plainly a lower-case first letter: words
// such as «iPhone» or with a letter that has no one-unit capital stay as they are.
QString capitalized(const QString& word)
{
    // Opening quotes and brackets are stepped over, so «(hello» becomes «(Hello».
    qsizetype at = 0;
    while (at < word.size() && (isQuote(word[at]) || word[at] == u'(' || word[at] == u'['))
        ++at;
    if (at == word.size())
        return word;
    const QString c = word.mid(at, 1);
    const QString upper = text::toUpper(c);
    if (upper == c || text::toLower(c) != c || upper.size() != 1)
        return word;
    const QString rest = word.mid(at + 1);
    if (text::toLower(rest) != rest)
        return word;
    // Exactly one unit is replaced, so the word keeps its length.
    QString result = word;
    result[at] = upper.front();
    return result;
}

// Counts without overlap: three line feeds in a row are one break, four are two. Blank lines that
// were in the text from the start count as well.
qsizetype countParagraphBreaks(const QString& text)
{
    qsizetype count = 0;
    for (qsizetype at = text.indexOf(u"\n\n"); at >= 0; at = text.indexOf(u"\n\n", at + 2))
        ++count;
    return count;
}

} // namespace

qsizetype ParagraphSplit::wordCount(const QString& text)
{
    qsizetype count = 0;
    auto matches = wordExpression().globalMatch(ecmaSubject(text));
    while (matches.hasNext()) {
        matches.next();
        ++count;
    }
    return count;
}

std::optional<ParagraphSplitAnswer> ParagraphSplit::parseAnswer(const QString& content)
{
    Json json;
    try {
        // Text that is not valid JSON ends as an empty result, not as an exception for the caller.
        json = json::decode(QByteArray::fromStdString(json::toUtf8(content)));
    } catch (const json::ParseError&) {
        return std::nullopt;
    }
    if (!json.is_object())
        return std::nullopt;
    const auto paragraphStarts = json.find("paragraphStarts");
    if (paragraphStarts == json.end() || !paragraphStarts->is_array())
        return std::nullopt;
    // Only the two containers are checked here. Their elements are copied as they are, and the
    // passes skip the ones that are not strings.
    ParagraphSplitAnswer answer;
    const auto sentenceStarts = json.find("sentenceStarts");
    if (sentenceStarts != json.end() && !sentenceStarts->is_null()) {
        if (!sentenceStarts->is_array())
            return std::nullopt;
        answer.sentenceStarts.assign(sentenceStarts->begin(), sentenceStarts->end());
    }
    answer.paragraphStarts.assign(paragraphStarts->begin(), paragraphStarts->end());
    return answer;
}

ParagraphFormatted ParagraphSplit::format(const QString& text, const std::vector<Json>& sentenceStarts,
                                          const std::vector<Json>& paragraphStarts)
{
    // Sentences must come first. With «i went home then we ate» and «then we ate» in both lists,
    // this gives «i went home. Then we ate»; only now is there a full stop and a capital for
    // apply() to recognise, and it puts the blank line between them.
    const SentenceStartsApplied sentences = applySentenceStarts(text, sentenceStarts);
    ParagraphFormatted formatted;
    formatted.text = apply(sentences.text, paragraphStarts);
    formatted.sentenceEndsInserted = sentences.sentenceEndsInserted;
    formatted.paragraphBreaks = countParagraphBreaks(formatted.text);
    return formatted;
}

SentenceStartsApplied ParagraphSplit::applySentenceStarts(const QString& text, const std::vector<Json>& sentenceStarts)
{
    // Both expressions look at the end of the word before a start and allow closing quotes or
    // brackets after the mark. After an end mark no full stop is added; after a soft mark the
    // start is dropped altogether.
    static const QRegularExpression endMark = ecmaRegex(u"[.!?…][\"”’)\\]]*$");
    static const QRegularExpression softMark = ecmaRegex(u"[,;:–—-][\"”’)\\]]*$");

    const std::vector<Word> words = wordsOf(text);
    const qsizetype wordTotal = words.size();
    QStringList normalized;
    QHash<QString, std::vector<qsizetype>> positionsOfWord;
    // Indexes each normalised word by its positions. They are appended in ascending order, which
    // the binary search below requires.
    for (qsizetype i = 0; i < wordTotal; ++i) {
        normalized.append(normalizedWord(wordText(text, words[i])));
        positionsOfWord[normalized.back()].push_back(i);
    }

    // Starts are searched in order, each after the previous one found; the first word never is one.
    std::vector<qsizetype> found;
    // Starting at 1 also guarantees that words[d - 1] exists for each start found.
    qsizetype next = 1;
    for (const Json& snippet : sentenceStarts) {
        const std::optional<QStringList> key = startKey(snippet);
        if (!key)
            continue;
        const auto candidates = positionsOfWord.constFind(key->front());
        if (candidates == positionsOfWord.constEnd())
            continue;
        for (auto at = std::lower_bound(candidates->begin(), candidates->end(), next); at != candidates->end(); ++at) {
            const qsizetype j = *at;
            // Later candidates lie further right, so none of them can have enough words left
            // either.
            if (j + key->size() > wordTotal)
                break;
            if (std::equal(key->begin(), key->end(), normalized.begin() + j)) {
                found.push_back(j);
                // Keeps `found` strictly ascending, as the copying loop needs. A repeated snippet
                // therefore looks for a later occurrence, while a snippet that is not found leaves
                // the search position alone.
                next = j + 1;
                break;
            }
        }
    }

    SentenceStartsApplied applied;
    // End of the part of `text` already written out. Each piece is copied from here, so words
    // between two starts pass through untouched.
    qsizetype copied = 0;
    for (const qsizetype d : found) {
        const QString previous = wordText(text, words[d - 1]);
        // Skipping leaves `copied` where it was, so the next slice or the tail carries this
        // stretch over unchanged.
        if (matches(softMark, previous))
            continue;
        // Runs up to the end of the previous word. If that word was itself a start, it is already
        // written and the slice is empty.
        applied.text += QStringView(text).mid(copied, words[d - 1].end - copied);
        if (!matches(endMark, previous)) {
            applied.text += u'.';
            ++applied.sentenceEndsInserted;
        }
        // The original white space follows the full stop, line feeds included.
        applied.text += QStringView(text).mid(words[d - 1].end, words[d].start - words[d - 1].end);
        applied.text += capitalized(wordText(text, words[d]));
        copied = words[d].end;
    }
    applied.text += QStringView(text).mid(copied);
    return applied;
}

QString ParagraphSplit::apply(const QString& text, const std::vector<Json>& paragraphStarts)
{
    // The lookbehind leaves the end mark outside the match; group 1 takes closing quotes and
    // brackets, then comes the white space. The lookahead wants an ASCII capital or a digit, with
    // at most one opening quote or bracket before it.
    static const QRegularExpression sentenceBoundary
        = ecmaRegex(u"(?<=[.!?…])([\"”’)\\]]*)(\\s+)(?=[\"“‘(\\[]?[A-Z0-9])");

    // A set, so the order of the snippets and duplicates do not matter, and one key can open a
    // paragraph at several sentences.
    QSet<QString> keys;
    for (const Json& snippet : paragraphStarts) {
        if (!snippet.is_string())
            continue;
        const QString start = json::toQString(snippet.get_ref<const std::string&>());
        if (!text::isBlank(start))
            keys.insert(paragraphKey(start));
    }
    if (keys.isEmpty())
        return text;

    // Offsets into `text`: `start` lies just after the end mark, `closingEnd` to `end` is the
    // white space that may be replaced.
    struct Boundary {
        qsizetype start;
        qsizetype closingEnd; // end of the closing quotes and brackets
        qsizetype end;
    };
    std::vector<Boundary> boundaries;
    auto found = sentenceBoundary.globalMatch(ecmaSubject(text));
    while (found.hasNext()) {
        const auto match = found.next();
        boundaries.push_back({match.capturedStart(), match.capturedEnd(1), match.capturedEnd()});
    }

    QString result;
    qsizetype copied = 0;
    for (std::size_t i = 0; i < boundaries.size(); ++i) {
        const Boundary& boundary = boundaries[i];
        // A sentence reaches to the next boundary or the end of the text. What precedes the first
        // boundary is never tested, so no blank line is put in front of the whole text.
        const qsizetype sentenceEnd = i + 1 < boundaries.size() ? boundaries[i + 1].start : text.size();
        const QString sentence = text.mid(boundary.end, sentenceEnd - boundary.end);
        // Closing quotes stay with the sentence they end; only the white space after them is
        // replaced or copied back.
        result += QStringView(text).mid(copied, boundary.closingEnd - copied);
        if (keys.contains(paragraphKey(sentence)))
            result += QStringLiteral("\n\n");
        else
            result += QStringView(text).mid(boundary.closingEnd, boundary.end - boundary.closingEnd);
        copied = boundary.end;
    }
    result += QStringView(text).mid(copied);
    return result;
}

} // namespace kelmora
