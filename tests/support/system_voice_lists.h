#pragma once

#include "app/core/model/system_voice.h"
#include "engine/channel_names.h"
#include "engine/channel_value.h"
#include "tests/support/fake_host.h"

#include <QList>
#include <QStringList>

namespace kelmora::test {

// The ids of the voices, in order.
inline QStringList idsOf(const QList<SystemVoice>& voices)
{
    QStringList ids;
    for (const SystemVoice& voice : voices)
        ids.append(voice.id);
    return ids;
}

// The host serves the voice-change events and answers the first load with `loaded` and every
// refresh with `refreshed`.
inline void serveVoiceLists(FakeHost& host, engine::ChannelList loaded, engine::ChannelList refreshed)
{
    const QString channel = QString(channels::system_voice_catalog::channel);
    host.serveEvents(QString(channels::system_voice_catalog::changes));
    host.answer(channel, QStringLiteral("loadInstalledVoices"), std::move(loaded));
    host.answer(channel, QStringLiteral("refreshInstalledVoices"), std::move(refreshed));
}

} // namespace kelmora::test
