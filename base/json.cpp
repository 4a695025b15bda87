/*
 * Converts between Json values, UTF-8 bytes and QString, and reads single members leniently.
 * Encoding walks the whole value first, so that a refusal can name the path, and only then writes
 * it out. Decoding turns the library's exceptions into ParseError, so callers deal with this
 * program's error types alone. The text helpers keep the two string forms in step: toUtf8()
 * repairs broken UTF-16, while toQString() refuses broken UTF-8.
 */
#include "base/json.h"

#include <QStringDecoder>

#include <cmath>
#include <limits>

namespace kelmora::json {

namespace {

bool isValidUtf8(std::string_view bytes)
{
    return QByteArrayView(bytes.data(), qsizetype(bytes.size())).isValidUtf8();
}

QString memberPath(const QString& parent, const std::string& key)
{
    return parent + QLatin1Char('.') + QString::fromUtf8(key.data(), qsizetype(key.size()));
}

QString itemPath(const QString& parent, std::size_t index)
{
    return parent + QLatin1Char('[') + QString::number(index) + QLatin1Char(']');
}

// Refuses what the compact form cannot carry faithfully, naming where it sits.
void checkEncodable(const Json& value, const QString& path)
{
    // Goes depth first and stops at the first problem, with the path growing on the way down: "$",
    // "$.items", "$.items[2]".
    switch (value.type()) {
    case Json::value_t::number_float:
        // dump() would write a NaN or infinity as null without complaint.
        if (!std::isfinite(value.get<double>()))
            throw FormatError(path + QStringLiteral(" is not a finite number"));
        return;
    case Json::value_t::string:
        if (!isValidUtf8(value.get_ref<const std::string&>()))
            throw FormatError(path + QStringLiteral(" is not valid UTF-8"));
        return;
    case Json::value_t::object:
        for (const auto& [key, member] : value.items()) {
            // The key is checked before it becomes part of a path, and the error names the object
            // that holds it.
            if (!isValidUtf8(key))
                throw FormatError(path + QStringLiteral(" has a key that is not valid UTF-8"));
            checkEncodable(member, memberPath(path, key));
        }
        return;
    case Json::value_t::array:
        for (std::size_t index = 0; index < value.size(); ++index)
            checkEncodable(value[index], itemPath(path, index));
        return;
    default:
        return;
    }
}

// nlohmann prefixes its messages with "[json.exception.<kind>.<id>] "; the rest is the reason.
QString reasonOf(const nlohmann::json::exception& error)
{
    std::string_view text = error.what();
    if (text.starts_with('[')) {
        if (const auto end = text.find("] "); end != std::string_view::npos)
            text.remove_prefix(end + 2);
    }
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// Expects a code point that is not a surrogate; toUtf8() replaces those beforehand. U+20AC takes
// the three-byte branch and gives E2 82 AC.
void appendUtf8(std::string& out, char32_t codePoint)
{
    if (codePoint < 0x80) {
        out += char(codePoint);
    } else if (codePoint < 0x800) {
        out += char(0xC0 | (codePoint >> 6));
        out += char(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += char(0xE0 | (codePoint >> 12));
        out += char(0x80 | ((codePoint >> 6) & 0x3F));
        out += char(0x80 | (codePoint & 0x3F));
    } else {
        out += char(0xF0 | (codePoint >> 18));
        out += char(0x80 | ((codePoint >> 12) & 0x3F));
        out += char(0x80 | ((codePoint >> 6) & 0x3F));
        out += char(0x80 | (codePoint & 0x3F));
    }
}

} // namespace

ParseError::ParseError(const QString& reason, std::optional<std::size_t> byteOffset)
    : FormatError(reason)
    , byteOffset_(byteOffset)
{
}

QByteArray encode(const Json& value)
{
    checkEncodable(value, QStringLiteral("$"));
    // The strict handler would throw the library's own exception on bad UTF-8; the check above has
    // already reported that as a FormatError with a path.
    const std::string text = value.dump(-1, ' ', false, Json::error_handler_t::strict);
    return QByteArray(text.data(), qsizetype(text.size()));
}

Json decode(QByteArrayView utf8)
{
    // The parser takes a NUL byte for the end of the input and would ignore whatever follows.
    if (const qsizetype nul = utf8.indexOf('\0'); nul >= 0)
        throw ParseError(QStringLiteral("parse error at byte %1: a NUL byte is not JSON").arg(nul + 1),
                         std::size_t(nul));
    // parse_error derives from the general exception, so its handler must come first or the byte
    // offset would be lost.
    try {
        return Json::parse(utf8.begin(), utf8.end());
    } catch (const nlohmann::json::parse_error& error) {
        throw ParseError(reasonOf(error), error.byte);
    } catch (const nlohmann::json::exception& error) {
        // A number too large for a double: the parser does not say where.
        throw ParseError(reasonOf(error), std::nullopt);
    }
}

std::string toUtf8(QStringView text)
{
    std::string out;
    // A guess between one byte a unit for ASCII and the maximum of three: 10 units reserve 16
    // bytes, and the string grows if they need more.
    out.reserve(std::size_t(text.size()) * 3 / 2 + 1);
    for (qsizetype index = 0; index < text.size(); ++index) {
        const char16_t unit = text[index].unicode();
        // The bounds test comes before the look at the next unit, so a high surrogate at the very
        // end falls through to the replacement.
        if (QChar::isHighSurrogate(unit) && index + 1 < text.size()
            && QChar::isLowSurrogate(text[index + 1].unicode())) {
            // D83D DE00 combine to U+1F600, written as F0 9F 98 80; the extra step skips the low
            // half.
            appendUtf8(out, QChar::surrogateToUcs4(unit, text[index + 1].unicode()));
            ++index;
        } else if (QChar::isSurrogate(unit)) {
            appendUtf8(out, QChar::ReplacementCharacter);
        } else {
            appendUtf8(out, unit);
        }
    }
    return out;
}

QString toQString(std::string_view utf8)
{
    // Checked up front because the decoder would put replacement characters in place of bad bytes
    // instead of failing.
    if (!isValidUtf8(utf8))
        throw FormatError(QStringLiteral("Text is not valid UTF-8"));
    // QString::fromUtf8 drops a leading byte order mark, which is text here.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(QByteArrayView(utf8.data(), qsizetype(utf8.size())));
}

std::optional<qint64> toInt64(const Json& value)
{
    // The unsigned case goes first, since is_number_integer() is also true for unsigned values.
    // 9223372036854775807 is returned, while one more gives nothing.
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number > std::uint64_t(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(number);
    }
    if (value.is_number_integer())
        return value.get<std::int64_t>();
    return std::nullopt;
}

const Json* findMember(const Json& object, std::string_view key)
{
    if (!object.is_object())
        return nullptr;
    const auto found = object.find(key);
    // The pointer leads into the object itself, so it must not be used after the object is changed
    // or destroyed.
    return found == object.end() ? nullptr : &*found;
}

std::optional<QString> stringMember(const Json& object, std::string_view key)
{
    const Json* member = findMember(object, key);
    if (!member || !member->is_string())
        return std::nullopt;
    // A string member with invalid UTF-8 throws a FormatError; it is not treated as absent.
    return toQString(member->get_ref<const std::string&>());
}

} // namespace kelmora::json
