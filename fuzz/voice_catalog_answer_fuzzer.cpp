#include "app/channels/contracts/external_capability_failure.h"
#include "app/channels/host_system_voice_catalog_adapter.h"
#include "base/text.h"
#include "engine/channel_names.h"
#include "fuzz/fuzzed_channel_value.h"
#include "tests/support/run_coroutine.h"

#include <QSet>

#include <cstddef>
#include <cstdint>

// Any channel value as the host's list of installed voices ends in voices or in an
// ExternalCapabilityFailure; any other exception ends the run. Voices have distinct ids and no
// blank id, name or locale.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace kelmora;
    using namespace kelmora::test;
    const std::optional<engine::ChannelValue> answer = fuzzedChannelValue(data, size);
    if (!answer)
        return 0;
    HostAnswering host(channels::system_voice_catalog::channel,
                       {channels::system_voice_catalog::refreshInstalledVoices}, *answer);
    HostSystemVoiceCatalogAdapter adapter(host.messenger);
    QList<SystemVoice> voices;
    try {
        voices = runCoroutine(adapter.refreshInstalledVoices());
    } catch (const ExternalCapabilityFailure&) {
        return 0;
    }
    QSet<QString> ids;
    for (const SystemVoice& voice : voices) {
        if (text::isBlank(voice.id) || text::isBlank(voice.name) || text::isBlank(voice.locale)
            || ids.contains(voice.id))
            __builtin_trap();
        ids.insert(voice.id);
    }
    return 0;
}
