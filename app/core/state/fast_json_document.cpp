#include "app/core/state/fast_json_document.h"

#include "base/json.h"

#include <charconv>
#include <optional>
#include <string_view>
#include <system_error>

namespace kelmora {

namespace {

using Element = simdjson::dom::element;

bool isNumberUnit(char c)
{
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

// The power of ten of a JSON number token's leading digit; nothing for a zero.
std::optional<qint64> leadingDigitExponent(std::string_view token)
{
    constexpr qint64 exponentCeiling = qint64(1) << 40;
    const std::size_t exponentAt = token.find_first_of("eE");
    const std::string_view mantissa = token.substr(0, exponentAt);
    qint64 exponent = 0;
    if (exponentAt != std::string_view::npos) {
        std::string_view written = token.substr(exponentAt + 1);
        const bool negative = written.starts_with('-');
        if (written.starts_with('-') || written.starts_with('+'))
            written.remove_prefix(1);
        for (char digit : written) {
            if (exponent < exponentCeiling) // larger exponents all mean the same here
                exponent = exponent * 10 + (digit - '0');
        }
        if (negative)
            exponent = -exponent;
    }
    const std::string_view whole = mantissa.substr(0, mantissa.find('.'));
    const qint64 wholeDigits = qint64(whole.size()) - (whole.starts_with('-') ? 1 : 0);
    qint64 position = 0; // of the digit among all digits of the mantissa
    for (char c : mantissa) {
        if (c < '0' || c > '9')
            continue;
        if (c != '0')
            return exponent + wholeDigits - 1 - position;
        ++position;
    }
    return std::nullopt;
}

// Whether the token is a number as JSON writes one: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
bool isJsonNumber(std::string_view token)
{
    std::size_t i = 0;
    const auto digits = [&] {
        const std::size_t start = i;
        while (i < token.size() && token[i] >= '0' && token[i] <= '9')
            ++i;
        return i - start;
    };
    if (i < token.size() && token[i] == '-')
        ++i;
    if (i < token.size() && token[i] == '0')
        ++i;
    else if (digits() == 0)
        return false;
    if (i < token.size() && token[i] == '.') {
        ++i;
        if (digits() == 0)
            return false;
    }
    if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
        ++i;
        if (i < token.size() && (token[i] == '+' || token[i] == '-'))
            ++i;
        if (digits() == 0)
            return false;
    }
    return i == token.size();
}

// Whether a JSON number token is too large in magnitude for a double (not merely too small).
bool overflowsDouble(std::string_view token)
{
    double value = 0.0;
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
    if (error != std::errc::result_out_of_range || end != token.data() + token.size())
        return false;
    const std::optional<qint64> exponent = leadingDigitExponent(token);
    return exponent && *exponent >= 0;
}

// An integer token that does not fit 64 bits (json::decode reads it as a double).
bool isIntegerBeyond64Bits(std::string_view token)
{
    if (token.find_first_of(".eE") != std::string_view::npos)
        return false;
    if (token.starts_with('-')) {
        std::int64_t value = 0;
        return std::from_chars(token.data(), token.data() + token.size(), value).ec == std::errc::result_out_of_range;
    }
    std::uint64_t value = 0;
    return std::from_chars(token.data(), token.data() + token.size(), value).ec == std::errc::result_out_of_range;
}

// The bytes with every number token that the fast parser refuses rewritten, or nothing when
// there is none. An integer beyond 64 bits becomes the same number written as a double; a
// number beyond a double becomes -1.0, which fails every strict check as such a number does
// (it is not an integer, not text, not a boolean) and reads as a cost of 0.0, the only place
// where a number that large could be taken.
std::optional<QByteArray> withNumbersTheParserTakes(QByteArrayView bytes)
{
    QByteArray tamed;
    tamed.reserve(bytes.size() + 64);
    bool changed = false;
    bool inString = false;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (inString) {
            tamed += c;
            if (c == '\\' && i + 1 < bytes.size())
                tamed += bytes[++i];
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        if (c != '-' && (c < '0' || c > '9')) {
            tamed += c;
            continue;
        }
        qsizetype end = i + 1;
        while (end < bytes.size() && isNumberUnit(bytes[end]))
            ++end;
        const std::string_view token(bytes.data() + i, std::size_t(end - i));
        if (!isJsonNumber(token)) {
            tamed.append(token.data(), qsizetype(token.size()));
        } else if (overflowsDouble(token)) {
            tamed += "-1.0";
            changed = true;
        } else if (isIntegerBeyond64Bits(token)) {
            tamed.append(token.data(), qsizetype(token.size()));
            tamed += ".0";
            changed = true;
        } else {
            tamed.append(token.data(), qsizetype(token.size()));
        }
        i = end - 1;
    }
    return changed ? std::optional(tamed) : std::nullopt;
}

// The error of text that is not JSON, in json::decode's words.
[[noreturn]] void failNotJson(QByteArrayView bytes, simdjson::error_code error)
{
    json::decode(bytes); // throws its json::ParseError
    throw json::ParseError(QString::fromUtf8(simdjson::error_message(error)), std::nullopt);
}

simdjson::error_code parseInto(simdjson::dom::parser& parser, QByteArrayView bytes, Element& root)
{
    simdjson::error_code error = parser.parse(bytes.data(), std::size_t(bytes.size())).get(root);
    if (error == simdjson::DEPTH_ERROR) {
        // Nesting deeper than the parser's usual limit is as valid as any other.
        error = parser.allocate(std::size_t(bytes.size()), std::size_t(bytes.size()) / 2 + 2);
        if (!error)
            error = parser.parse(bytes.data(), std::size_t(bytes.size())).get(root);
    }
    return error;
}

} // namespace

FastJsonDocument::FastJsonDocument(QByteArrayView bytes)
{
    QByteArrayView text = bytes;
    if (text.startsWith("\xEF\xBB\xBF"))
        text = text.sliced(3); // json::decode skips it too
    simdjson::error_code error = parseInto(parser_, text, root_);
    if (error == simdjson::NUMBER_ERROR) {
        if (const std::optional<QByteArray> tamed = withNumbersTheParserTakes(text)) {
            if (!parseInto(parser_, *tamed, root_))
                return;
        }
    }
    if (error)
        failNotJson(bytes, error);
}

} // namespace kelmora
