#pragma once

#include "engine/channel_value.h"
#include "host/platform/voice_catalog/installed_voice.h"

#include <QList>

namespace kelmora::host {

// The voice list as it crosses the channel: one map of texts per voice, in the platform's order.
using VoiceCatalogSnapshot = engine::ChannelList;

// The English voices with a gender, each as {"id", "name", "locale", "gender", "quality"}: the
// locale with "_" written "-" and beginning with "en-" (a bare "en" is left out); nothing sorted
// or merged.
VoiceCatalogSnapshot englishVoiceEntries(const QList<platform::InstalledVoice>& voices);

} // namespace kelmora::host
