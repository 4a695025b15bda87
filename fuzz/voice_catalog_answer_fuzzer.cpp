#include "app/channels/external_capability_failure.h"
#include "app/channels/host_system_voice_catalog_adapter.h"
#include "engine/channel_codec.h"
#include "engine/channel_names.h"
#include "base/text.h"
#include "engine/messenger.h"
#include "tests/support/fake_host.h"
#include "tests/support/run_coroutine.h"

#include <QCoreApplication>
#include <QSet>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication application(*argc, *argv);
    return 0;
}

// Any channel value as the host's list of installed voices ends in voices or in an
// ExternalCapabilityFailure; any other exception ends the run. Voices have distinct ids and no
// blank id, name or locale.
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
    const QString channel = channels::system_voice_catalog::channel;
    host.answer(channel, channels::system_voice_catalog::refreshInstalledVoices, answer);
    HostSystemVoiceCatalogAdapter adapter(messenger);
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
