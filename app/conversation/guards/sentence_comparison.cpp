#include "app/conversation/guards/sentence_comparison.h"

#include "base/text.h"

namespace kelmora {

namespace {

// ECMAScript's white space and line terminators: Unicode's, less U+0085, plus U+FEFF.
bool isWhiteSpace(char16_t unit)
{
    return unit != 0x0085 && text::isTrimmable(unit);
}

bool isTrailingPunctuation(char16_t unit)
{
    switch (unit) {
    case u'.':
    case u'!':
    case u'?':
    case u'\u2026':
    case u',':
    case u';':
    case u':':
        return true;
    default:
        return isWhiteSpace(unit);
    }
}

char16_t straightened(char16_t unit)
{
    switch (unit) {
    case u'\u2018':
    case u'\u2019':
    case u'\u02BC':
        return u'\'';
    case u'\u201C':
    case u'\u201D':
    case u'\u201E':
    case u'\u201F':
        return u'"';
    default:
        return unit;
    }
}

} // namespace

// One pass over the lower-cased text, where a regular expression took several; no lower-case
// mapping makes or takes a quote or a space.
QString normalizeSentenceForComparison(const QString& text)
{
    const QString lower = text::toLower(text);
    QString collapsed;
    collapsed.reserve(lower.size());
    bool afterSpace = false;
    for (const QChar unit : lower) {
        const char16_t straight = straightened(unit.unicode());
        if (isWhiteSpace(straight)) {
            if (!afterSpace)
                collapsed += u' ';
            afterSpace = true;
        } else {
            collapsed += QChar(straight);
            afterSpace = false;
        }
    }
    QString normalized = text::trim(collapsed);
    qsizetype end = normalized.size();
    while (end > 0 && isTrailingPunctuation(normalized[end - 1].unicode()))
        --end;
    normalized.truncate(end);
    return normalized;
}

bool isCorrectionIdenticalToLearnerMessage(const QString& correction, const QString& learnerMessage)
{
    const QString learner = normalizeSentenceForComparison(learnerMessage);
    return !learner.isEmpty() && learner == normalizeSentenceForComparison(correction);
}

} // namespace kelmora
