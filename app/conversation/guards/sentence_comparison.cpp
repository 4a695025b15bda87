#include "app/conversation/guards/sentence_comparison.h"

#include "base/ecma_regex.h"
#include "base/text.h"

namespace kelmora {

QString normalizeSentenceForComparison(const QString& text)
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

bool isCorrectionIdenticalToLearnerMessage(const QString& correction, const QString& learnerMessage)
{
    const QString learner = normalizeSentenceForComparison(learnerMessage);
    return !learner.isEmpty() && learner == normalizeSentenceForComparison(correction);
}

} // namespace kelmora
