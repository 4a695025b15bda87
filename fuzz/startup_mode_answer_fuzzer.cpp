#include "app/core/composition/startup_mode_queries.h"
#include "engine/channel_names.h"
#include "fuzz/fuzzed_channel_value.h"
#include "tests/support/run_coroutine.h"

#include <cstddef>
#include <cstdint>

// Any channel value as the host's answer to each start-up mode query: the window mode, the
// accessibility mode and the launch-debug map always resolve (a map only as a JSON object); the
// data mode resolves or fails with a FormatError or an ArgumentError. Any other exception ends the run.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace kelmora;
    using namespace kelmora::test;
    const std::optional<engine::ChannelValue> answer = fuzzedChannelValue(data, size);
    if (!answer)
        return 0;
    HostAnswering host(channels::diagnostics::channel,
                       {channels::diagnostics::windowPresentationMode, channels::diagnostics::persistentDataMode,
                        channels::diagnostics::e2eAccessibilityMode, channels::diagnostics::launchDebug},
                       *answer);
    engine::Messenger& messenger = host.messenger;
    (void)runCoroutine(resolveProductWindowMode(messenger));
    (void)runCoroutine(resolveE2EAccessibilityMode(messenger));
    if (const std::optional<json::Json> map = runCoroutine(resolveLaunchDebug(messenger)); map && !map->is_object())
        __builtin_trap();
    try {
        (void)runCoroutine(resolvePersistentDataMode(messenger));
    } catch (const FormatError&) {
    } catch (const ArgumentError&) {
    }
    return 0;
}
