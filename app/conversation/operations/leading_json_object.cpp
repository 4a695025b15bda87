/*
 * Decodes the JSON object at the start of a text and ignores whatever follows it. A single scan
 * finds the closing brace, and only that slice goes to the decoder; a text that starts with
 * something else, or whose object never closes, throws a FormatError.
 */
#include "app/conversation/operations/leading_json_object.h"

#include "base/errors.h"

namespace kelmora {

namespace {

bool isLeadingSpace(QChar unit)
{
    return unit == u'\t' || unit == u'\n' || unit == u'\r' || unit == u' ';
}

// The index of the brace that closes the object opened at `open`; square brackets are not
// tracked, braces inside strings do not count.
std::optional<qsizetype> closingBraceOf(const QString& text, qsizetype open)
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (qsizetype index = open; index < text.size(); ++index) {
        const QChar unit = text.at(index);
        if (inString) {
            if (escaped)
                escaped = false;
            else if (unit == u'\\')
                escaped = true;
            else if (unit == u'"')
                inString = false;
        } else if (unit == u'"') {
            inString = true;
        } else if (unit == u'{') {
            ++depth;
        } else if (unit == u'}') {
            // In {"a":{}} the first closing brace lowers the depth from 2 to 1, and the second
            // ends the object.
            if (depth == 1)
                return index;
            --depth;
        }
    }
    return std::nullopt;
}

} // namespace

json::Json decodeLeadingJsonObject(const QString& text)
{
    qsizetype open = 0;
    while (open < text.size() && isLeadingSpace(text.at(open)))
        ++open;
    if (open == text.size() || text.at(open) != u'{')
        throw FormatError(QStringLiteral("The answer does not start with a JSON object."));
    const std::optional<qsizetype> close = closingBraceOf(text, open);
    if (!close)
        throw FormatError(QStringLiteral("The JSON object in the answer is incomplete."));
    // The closing brace belongs to the slice, hence the + 1.
    const std::string utf8 = json::toUtf8(QStringView(text).sliced(open, *close - open + 1));
    return json::decode(QByteArrayView(utf8.data(), qsizetype(utf8.size())));
}

} // namespace kelmora
