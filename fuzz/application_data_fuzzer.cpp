#include "app/core/state/application_data_codec.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace {

// Whether the project's JSON codec takes the bytes as JSON; nothing when it stops at a number
// beyond a double, which the data file reads as a value on purpose, so that the codec cannot
// tell about the rest.
std::optional<bool> isJsonToTheCodec(QByteArrayView bytes)
{
    try {
        kelmora::json::decode(bytes);
        return true;
    } catch (const kelmora::json::ParseError& error) {
        if (error.message().contains(QStringLiteral("number overflow")))
            return std::nullopt;
        return false;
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
        if (isJsonToTheCodec(bytes) == true)
            __builtin_trap();
        return 0;
    } catch (const FormatError&) {
        if (isJsonToTheCodec(bytes) == false)
            __builtin_trap();
        return 0;
    }
    if (isJsonToTheCodec(bytes) == false || applicationDataBytes(decodeApplicationData(written)) != written)
        __builtin_trap();
    return 0;
}
