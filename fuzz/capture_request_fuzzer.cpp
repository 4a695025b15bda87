#include "host/capture_control/capture_request.h"

#include <cstddef>
#include <cstdint>

// Any bytes as the harness's "request.json" give a request or none, never an exception; a
// request's scenario id is never empty.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace kelmora::host;
    const std::optional<CaptureRequest> request
        = captureRequestOf(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (request && request->scenarioId && request->scenarioId->isEmpty())
        __builtin_trap();
    return 0;
}
