#include "app/texts/text_placeholders.h"

namespace kelmora {

namespace {

bool isPlaceholderNameUnit(QChar unit)
{
    const char16_t u = unit.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_';
}

// Calls `onPlaceholder(start, length, name)` for every {name} of the text, left to right.
template<typename Visitor>
void forEachPlaceholder(QStringView text, Visitor&& onPlaceholder)
{
    qsizetype i = 0;
    while (i < text.size()) {
        if (text[i] != u'{') {
            ++i;
            continue;
        }
        qsizetype end = i + 1;
        while (end < text.size() && isPlaceholderNameUnit(text[end]))
            ++end;
        if (end > i + 1 && end < text.size() && text[end] == u'}') {
            onPlaceholder(i, end + 1 - i, text.sliced(i + 1, end - i - 1));
            i = end + 1;
        } else {
            ++i;
        }
    }
}

} // namespace

QStringList placeholderNames(QStringView text)
{
    QStringList names;
    forEachPlaceholder(text, [&names](qsizetype, qsizetype, QStringView name) {
        if (!names.contains(name))
            names.append(name.toString());
    });
    return names;
}

QString fillPlaceholders(QStringView text, const TextParameters& parameters)
{
    QString filled;
    filled.reserve(text.size());
    qsizetype copiedUpTo = 0;
    forEachPlaceholder(text, [&](qsizetype start, qsizetype length, QStringView name) {
        const QString* value = parameters.find(name.toString());
        if (!value)
            return;
        filled += text.sliced(copiedUpTo, start - copiedUpTo);
        filled += *value;
        copiedUpTo = start + length;
    });
    filled += text.sliced(copiedUpTo);
    return filled;
}

} // namespace kelmora
