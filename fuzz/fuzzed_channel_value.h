#pragma once

#include "engine/channel_codec.h"
#include "engine/channel_value.h"
#include "engine/messenger.h"
#include "tests/support/fake_host.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <optional>

// For the fuzz targets of the host's channel answers: the fake host answers on a later turn of
// the event loop, so the target runs inside a Qt application.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication application(*argc, *argv);
    return 0;
}

namespace kelmora {

// The fuzz input as the value the host answers with; none for bytes the channel codec refuses.
inline std::optional<engine::ChannelValue> fuzzedChannelValue(const std::uint8_t* data, std::size_t size)
{
    try {
        return engine::decodeChannelValue(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    } catch (const FormatError&) {
        return std::nullopt;
    }
}

// A messenger whose fake host answers the channel's methods with one value.
class HostAnswering {
public:
    HostAnswering(const QString& channel, const QStringList& methods, const engine::ChannelValue& answer)
    {
        for (const QString& method : methods)
            host_.answer(channel, method, answer);
    }

    engine::Messenger messenger;

private:
    test::FakeHost host_{messenger};
};

} // namespace kelmora
