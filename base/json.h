#pragma once

#include "base/errors.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The one JSON dialect of files and wire bodies: keys in insertion order, integers apart from
// doubles, compact UTF-8 output that leaves non-ASCII and '/' as they are.
namespace kelmora::json {

using Json = nlohmann::ordered_json;

// Text that is not JSON. message() is the parser's own reason (with line and column), so that
// callers can put their own prefix before it; byteOffset() is where the parser stopped.
class ParseError : public FormatError {
public:
    ParseError(const QString& reason, std::optional<std::size_t> byteOffset);
    // Absent when the parser does not say (a number too large for a double).
    std::optional<std::size_t> byteOffset() const noexcept { return byteOffset_; }

private:
    std::optional<std::size_t> byteOffset_;
};

// Compact form, no white space between tokens. A NaN or infinity anywhere in the value, or a
// string that is not valid UTF-8, is a FormatError naming its path: callers sanitise first.
QByteArray encode(const Json& value);

// Strict: the whole input must be one JSON value; invalid UTF-8 and unpaired surrogate escapes
// are errors like any other syntax error (ParseError).
Json decode(QByteArrayView utf8);

// UTF-8 for a JSON string. An unpaired UTF-16 surrogate becomes U+FFFD, so the result is
// always valid UTF-8 and encode() never fails on it.
std::string toUtf8(QStringView text);

// Strict UTF-8 decoding; a leading U+FEFF is kept. Invalid UTF-8 is a FormatError.
QString toQString(std::string_view utf8);

// The value as a 64-bit integer when it is a JSON integer that fits; std::nullopt for anything
// else, including 5.0 and integers beyond the int64 range (kept by nlohmann as unsigned).
std::optional<qint64> toInt64(const Json& value);

// The member of an object, or nullptr when the value is no object or lacks the key.
const Json* findMember(const Json& object, std::string_view key);

// The member as a text when it is a JSON string; none for another type, a missing key or a
// value that is no object.
std::optional<QString> stringMember(const Json& object, std::string_view key);

} // namespace kelmora::json
