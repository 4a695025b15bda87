#include "app/core/application_data_codec.h"

#include <cstddef>
#include <cstdint>

namespace {

// Whether the project's JSON codec takes the bytes as JSON, apart from numbers beyond a double,
// which the data file reads as values on purpose.
bool isJsonToTheCodec(QByteArrayView bytes)
{
    try {
        kelmora::json::decode(bytes);
        return true;
    } catch (const kelmora::json::ParseError& error) {
        return error.message().contains(QStringLiteral("number overflow"));
    }
}

} // namespace

// Any bytes either decode or fail with a FormatError (any other exception ends the run); bytes
// refused as not JSON are not JSON to the project's codec either, and bytes that decode are;
// what decodes must encode to a file that decodes again to the same bytes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace kelmora;
    const QByteArrayView bytes(data, qsizetype(size));
    QByteArray written;
    try {
        written = applicationDataBytes(decodeApplicationData(bytes));
    } catch (const json::ParseError&) {
        if (isJsonToTheCodec(bytes))
            __builtin_trap();
        return 0;
    } catch (const FormatError&) {
        if (!isJsonToTheCodec(bytes))
            __builtin_trap();
        return 0;
    }
    if (!isJsonToTheCodec(bytes) || applicationDataBytes(decodeApplicationData(written)) != written)
        __builtin_trap();
    return 0;
}
