#include "app/core/composition/startup_mode_queries.h"
#include "engine/channel_codec.h"
#include "engine/channel_names.h"
#include "engine/messenger.h"
#include "tests/support/fake_host.h"
#include "tests/support/run_coroutine.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication application(*argc, *argv);
    return 0;
}

// Any channel value as the host's answer to each start-up mode query: the window mode, the
// accessibility mode and the launch-debug map always resolve (a map only as a JSON object); the
// data mode resolves or fails with a FormatError or an ArgumentError. Any other exception ends the run.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace kelmora;
    engine::ChannelValue answer;
    try {
        answer = engine::decodeChannelValue(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    } catch (const FormatError&) {
        return 0;
    }
    engine::Messenger messenger;
    FakeHost host(messenger);
    const QString channel = channels::diagnostics::channel;
    for (const QString method : {channels::diagnostics::windowPresentationMode, channels::diagnostics::persistentDataMode,
                                 channels::diagnostics::e2eAccessibilityMode, channels::diagnostics::launchDebug})
        host.answer(channel, method, answer);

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
