#include "app/conversation/guards/learner_message_limit.h"

#include "base/text.h"

namespace kelmora {

namespace {

// The white space a cut may stand on (not Unicode's whole White_Space set).
bool isCutWhiteSpace(QChar unit)
{
    switch (unit.unicode()) {
    case u'\t':
    case u'\n':
    case u'\v':
    case u'\f':
    case u'\r':
    case u' ':
    case 0x00A0:
        return true;
    default:
        return false;
    }
}

// Quotes and brackets that may stand between a sentence end and the white space after it.
bool isClosingCharacter(QChar unit)
{
    switch (unit.unicode()) {
    case u'"':
    case u'\'':
    case u')':
    case u']':
    case 0x2019:
    case 0x201D:
        return true;
    default:
        return false;
    }
}

bool isSentenceEnd(QChar unit)
{
    switch (unit.unicode()) {
    case u'.':
    case u'!':
    case u'?':
    case 0x2026:
        return true;
    default:
        return false;
    }
}

bool endsSentenceBefore(const QString& text, qsizetype cut)
{
    qsizetype last = cut - 1;
    while (last >= 0 && isClosingCharacter(text[last]))
        --last;
    return last >= 0 && isSentenceEnd(text[last]);
}

// The text's first `cut` units; the trimmed text starts with a unit that is no white space, so
// this is never empty.
QString cutAt(const QString& text, qsizetype cut)
{
    while (isCutWhiteSpace(text[cut - 1]))
        --cut;
    return text.left(cut);
}

} // namespace

LearnerMessageTooLongException::LearnerMessageTooLongException(qsizetype length)
    : Error(QStringLiteral("LearnerMessageTooLongException: %1 > %2").arg(length).arg(learnerMessageLimit))
    , length_(length)
{
}

qsizetype learnerMessageLength(QStringView text)
{
    return text::trim(text).size();
}

bool learnerMessageTooLong(QStringView text)
{
    return learnerMessageLength(text) > learnerMessageLimit;
}

QString truncateLearnerMessage(QStringView text)
{
    const QString trimmed = text::trim(text);
    if (trimmed.size() <= learnerMessageLimit)
        return trimmed;
    for (qsizetype cut = learnerMessageLimit; cut >= 1; --cut) {
        if (isCutWhiteSpace(trimmed[cut]) && endsSentenceBefore(trimmed, cut))
            return cutAt(trimmed, cut);
    }
    for (qsizetype cut = learnerMessageLimit; cut >= 1; --cut) {
        if (isCutWhiteSpace(trimmed[cut]))
            return cutAt(trimmed, cut);
    }
    const bool splitsPair = trimmed[learnerMessageLimit - 1].isHighSurrogate();
    return trimmed.left(splitsPair ? learnerMessageLimit - 1 : learnerMessageLimit);
}

} // namespace kelmora
