#pragma once

#include <QByteArrayView>

#include <simdjson.h>

namespace kelmora {

// JSON text parsed by simdjson, for large files, where json::decode is too slow. Where simdjson
// refuses what json::decode accepts (integers beyond 64 bits, a byte order mark, very deep
// nesting) the text is brought into a form it takes with the same meaning, and text that is not
// JSON gets json::decode's own reason for the error. A number beyond a double is valid JSON that
// json::decode refuses; here it reads as a value that no check accepts (see
// withNumbersTheParserTakes).
class FastJsonDocument {
public:
    // Throws json::ParseError with json::decode's reason (line and column) when the bytes are
    // not JSON.
    explicit FastJsonDocument(QByteArrayView bytes);
    // The root element points into the parser, so the document stays where it was made.
    FastJsonDocument(const FastJsonDocument&) = delete;
    FastJsonDocument& operator=(const FastJsonDocument&) = delete;

    // Valid while the document lives.
    simdjson::dom::element root() const { return root_; }

private:
    simdjson::dom::parser parser_;
    simdjson::dom::element root_;
};

} // namespace kelmora
