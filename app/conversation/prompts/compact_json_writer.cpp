/*
 * Writes compact JSON straight into one QString. Each member method starts with beginMember, which
 * sets the comma and the key, and then appends its value; finish closes the object. Text values
 * and list items share one escaping routine, also used by jsonStringLiteral. Repeated keys are not
 * detected and would be written twice.
 */
#include "app/conversation/prompts/compact_json_writer.h"

namespace kelmora {

namespace {

// Surrogates count as needing attention although a proper pair is copied unchanged: only
// appendEscaped looks at the next unit and can tell a pair from a lone half.
bool needsEscape(char16_t unit)
{
    return unit < 0x20 || unit == u'"' || unit == u'\\' || QChar::isSurrogate(unit);
}

// Takes the index by reference because a surrogate pair uses up two units; it is then left on the
// second one, and the caller continues after it.
void appendEscaped(QString& out, QStringView text, qsizetype& i)
{
    static const char hexDigits[] = "0123456789abcdef";
    const char16_t unit = text[i].unicode();
    switch (unit) {
    case u'\b':
        out += QLatin1String("\\b");
        return;
    case u'\t':
        out += QLatin1String("\\t");
        return;
    case u'\n':
        out += QLatin1String("\\n");
        return;
    case u'\f':
        out += QLatin1String("\\f");
        return;
    case u'\r':
        out += QLatin1String("\\r");
        return;
    case u'"':
        out += QLatin1String("\\\"");
        return;
    case u'\\':
        out += QLatin1String("\\\\");
        return;
    default:
        break;
    }
    if (unit < 0x20) {
        const char escape[] = {'\\', 'u', '0', '0', hexDigits[unit >> 4], hexDigits[unit & 0xF]};
        out += QLatin1String(escape, 6);
    } else if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        out += text.sliced(i, 2);
        ++i;
    } else {
        // A lone half of a pair cannot be written as UTF-8.
        out += QChar(QChar::ReplacementCharacter);
    }
}

// Copies the runs that need no escape whole: most texts have none at all.
void appendStringLiteral(QString& out, QStringView text)
{
    out += u'"';
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!needsEscape(text[i].unicode()))
            continue;
        // For a, newline, b the stop at index 1 copies "a", appends the escape and sets the next
        // run to start at 2; the tail after the loop adds "b".
        out += text.sliced(runStart, i - runStart);
        appendEscaped(out, text, i);
        runStart = i + 1;
    }
    out += text.sliced(runStart);
    out += u'"';
}

} // namespace

QString jsonStringLiteral(QStringView text)
{
    QString literal;
    // Room for the text and its two quotation marks; escapes make the string grow further.
    literal.reserve(text.size() + 2);
    appendStringLiteral(literal, text);
    return literal;
}

CompactJsonObjectWriter::CompactJsonObjectWriter()
{
    text_.reserve(256);
    text_ += u'{';
}

// The key is written without escaping, so it must contain no quotation mark, backslash or control
// character.
void CompactJsonObjectWriter::beginMember(QLatin1String key)
{
    if (!empty_)
        text_ += u',';
    empty_ = false;
    text_ += u'"';
    text_ += key;
    text_ += QLatin1String("\":");
}

CompactJsonObjectWriter& CompactJsonObjectWriter::text(QLatin1String key, QStringView value)
{
    beginMember(key);
    appendStringLiteral(text_, value);
    return *this;
}

CompactJsonObjectWriter& CompactJsonObjectWriter::optionalText(QLatin1String key, const std::optional<QString>& value)
{
    // An empty text that is present is written as "", not as null.
    return value ? text(key, *value) : null(key);
}

CompactJsonObjectWriter& CompactJsonObjectWriter::null(QLatin1String key)
{
    beginMember(key);
    text_ += QLatin1String("null");
    return *this;
}

CompactJsonObjectWriter& CompactJsonObjectWriter::boolean(QLatin1String key, bool value)
{
    beginMember(key);
    text_ += value ? QLatin1String("true") : QLatin1String("false");
    return *this;
}

CompactJsonObjectWriter& CompactJsonObjectWriter::textList(QLatin1String key, const QStringList& values)
{
    beginMember(key);
    text_ += u'[';
    // An empty list gives [].
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0)
            text_ += u',';
        appendStringLiteral(text_, values[i]);
    }
    text_ += u']';
    return *this;
}

QString CompactJsonObjectWriter::finish()
{
    text_ += u'}';
    // Moves the buffer out instead of copying it, so no member may be added afterwards.
    return std::move(text_);
}

} // namespace kelmora
