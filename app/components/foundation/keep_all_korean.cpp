/*
 * Stops lines from breaking inside Korean words by putting a word joiner between neighbouring
 * Hangul units. Plain strings are handled alone, while a span tree is rebuilt in reading order
 * with a flag that carries the end of one text to the start of the next. displayedText() does this
 * only where the nearest localization scope is Korean.
 */
#include "app/components/foundation/keep_all_korean.h"

#include "app/texts/localization_scope.h"

#include <QWidget>

namespace kelmora::ui {

namespace {

constexpr QChar wordJoiner(0x2060);

TextSpan walk(const TextSpan& span, bool& previousEndsInHangul)
{
    // A slot parts the text around it, so no joiner is placed across it.
    if (span.slot) {
        previousEndsInHangul = false;
        return span;
    }
    TextSpan rebuilt;
    rebuilt.style = span.style;
    rebuilt.semanticsLabel = span.semanticsLabel;
    rebuilt.text = span.text;
    // Empty text leaves the flag alone, so Hangul on either side of it is still joined.
    if (!span.text.isEmpty()) {
        QString joined = keepAllKorean(span.text);
        if (previousEndsInHangul && isHangulUnit(span.text.front()))
            joined.prepend(wordJoiner);
        if (joined != span.text) {
            rebuilt.text = joined;
            // Unless the span has its own label, the text without joiners becomes the label.
            rebuilt.semanticsLabel = span.semanticsLabel.value_or(span.text);
        }
        previousEndsInHangul = isHangulUnit(rebuilt.text.back());
    }
    for (const TextSpan& child : span.children)
        rebuilt.children.append(walk(child, previousEndsInHangul));
    return rebuilt;
}

} // namespace

bool isHangulUnit(QChar unit)
{
    const char16_t code = unit.unicode();
    // These ranges all lie in the basic plane, so one UTF-16 unit is enough to decide.
    return (code >= 0xAC00 && code <= 0xD7A3) || (code >= 0x1100 && code <= 0x11FF)
        || (code >= 0x3130 && code <= 0x318F) || (code >= 0xA960 && code <= 0xA97F)
        || (code >= 0xD7B0 && code <= 0xD7FF);
}

QString keepAllKorean(const QString& text)
{
    if (text.size() < 2)
        return text;
    QString joined;
    joined.reserve(text.size() * 2);
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Three syllables become five units. A joiner is not Hangul itself, so a second pass adds
        // nothing.
        if (i > 0 && isHangulUnit(text[i - 1]) && isHangulUnit(text[i]))
            joined.append(wordJoiner);
        joined.append(text[i]);
    }
    return joined.size() == text.size() ? text : joined;
}

TextSpan keepAllKoreanSpan(const TextSpan& span)
{
    bool previousEndsInHangul = false;
    return walk(span, previousEndsInHangul);
}

bool isKoreanContext(const QWidget* context)
{
    const LocalizationScope* scope = LocalizationScope::nearest(context);
    // Without a scope the context counts as not Korean.
    return scope && scope->locale().languageCode() == u"ko";
}

QString displayedText(const QWidget* context, const QString& text)
{
    return isKoreanContext(context) ? keepAllKorean(text) : text;
}

} // namespace kelmora::ui
