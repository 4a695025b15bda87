/*
 * Splits a sentence into plain and bold spans at its quotation marks. The main loop looks for an
 * opener from the cursor, then for the closer that belongs to it, emits the text before, the mark,
 * the passage and the mark, and goes on behind the closer. The pieces joined together give the
 * input text unchanged.
 */
#include "app/screens/conversation/history/correction_quote_spans.h"

#include <optional>

namespace kelmora {

namespace {

constexpr char16_t apostrophe = u'\'';

bool isWordCharacter(char16_t unit)
{
    return (unit >= u'0' && unit <= u'9') || (unit >= u'A' && unit <= u'Z') || (unit >= u'a' && unit <= u'z');
}

bool isWordCharacterBefore(const QString& text, qsizetype index)
{
    return index > 0 && isWordCharacter(text[index - 1].unicode());
}

bool isWordCharacterAfter(const QString& text, qsizetype index)
{
    return index + 1 < text.size() && isWordCharacter(text[index + 1].unicode());
}

// Both the high and the low double opener end at the same right double mark.
std::optional<char16_t> closerOf(char16_t opener)
{
    switch (opener) {
    case u'"':
        return u'"';
    case u'\u2018':
        return u'\u2019';
    case u'\u201C':
    case u'\u201E':
        return u'\u201D';
    case apostrophe:
        return apostrophe;
    default:
        return std::nullopt;
    }
}

std::optional<qsizetype> findNextOpening(const QString& text, qsizetype start)
{
    for (qsizetype i = start; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (unit == u'"' || unit == u'\u2018' || unit == u'\u201C' || unit == u'\u201E')
            return i;
        // An apostrophe opens only at the start of a word, so the one in "don't" is passed over.
        if (unit == apostrophe && !isWordCharacterBefore(text, i) && isWordCharacterAfter(text, i))
            return i;
    }
    return std::nullopt;
}

std::optional<qsizetype> findClosing(const QString& text, qsizetype opening, char16_t opener)
{
    const std::optional<char16_t> closer = closerOf(opener);
    if (!closer)
        return std::nullopt;
    for (qsizetype j = opening + 1; j < text.size(); ++j) {
        if (text[j].unicode() != *closer)
            continue;
        // It closes only at the end of a word: in 'He's here' the mark before the s has letters on
        // both sides and is skipped, and the last one matches.
        if (opener == apostrophe && !(isWordCharacterBefore(text, j) && !isWordCharacterAfter(text, j)))
            continue;
        return j;
    }
    return std::nullopt;
}

void appendPlain(QList<ui::TextSpan>& spans, QString text)
{
    if (!text.isEmpty())
        spans.append(ui::TextSpan::plain(std::move(text)));
}

} // namespace

QList<ui::TextSpan> buildCorrectionEnglishFormSpans(const QString& text, const ui::TextStyle& base)
{
    QList<ui::TextSpan> spans;
    qsizetype cursor = 0;
    while (cursor < text.size()) {
        const std::optional<qsizetype> opening = findNextOpening(text, cursor);
        const std::optional<qsizetype> closing
            = opening ? findClosing(text, *opening, text[*opening].unicode()) : std::nullopt;
        if (!closing) {
            appendPlain(spans, text.mid(cursor));
            break;
        }
        // For Say "went" now, the opener is at 4 and the closer at 9: "Say " is plain, the four
        // units from 5 are bold, and the cursor moves to 10.
        appendPlain(spans, text.mid(cursor, *opening - cursor));
        appendPlain(spans, text.mid(*opening, 1));
        // An empty pair of marks yields just the two marks, with no bold span between them.
        if (const QString quoted = text.mid(*opening + 1, *closing - *opening - 1); !quoted.isEmpty()) {
            spans.append(ui::TextSpan::plain(quoted, base.withWeight(QFont::Bold)));
        }
        appendPlain(spans, text.mid(*closing, 1));
        cursor = *closing + 1;
    }
    return spans;
}

} // namespace kelmora
