/*
 * Makes single spans and reads a span tree back as one string, in two forms. Both readers go depth
 * first, a span's own part before its children, and differ in what a slot or a label contributes.
 */
#include "app/components/foundation/text_span.h"

namespace kelmora::ui {

TextSpan TextSpan::plain(QString text, std::optional<TextStyle> style)
{
    TextSpan span;
    span.text = std::move(text);
    span.style = std::move(style);
    return span;
}

TextSpan TextSpan::embedded(InlineSlot slot)
{
    TextSpan span;
    span.slot = std::move(slot);
    return span;
}

QString TextSpan::plainText() const
{
    // A slot takes precedence over any text set on the same span.
    QString result = slot ? QString(QChar(0xFFFC)) : text;
    for (const TextSpan& child : children)
        result += child.plainText();
    return result;
}

QString TextSpan::accessibleText() const
{
    // The label replaces only this span's own text, and its children are still read. An empty
    // label silences the text, whereas an absent one falls back to it.
    QString result = slot ? QString() : semanticsLabel.value_or(text);
    for (const TextSpan& child : children)
        result += child.accessibleText();
    return result;
}

} // namespace kelmora::ui
