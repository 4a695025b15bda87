#pragma once

#include "host/platform/voice_catalog/installed_voice.h"

#include <span>

namespace kelmora::platform {

enum class SpeechEngine { espeakNg, flite };

// One voice of the Linux engines: what the catalogue reports and how the engine names it.
struct LinuxVoice {
    InstalledVoice voice;
    SpeechEngine engine = SpeechEngine::espeakNg;
    // espeak-ng: the voice and its variant ("en-us+f3"); flite: the voice's name ("slt").
    const char* engineVoice = "";
};

// The English voices offered, best first: the natural-sounding flite voices, then espeak-ng's
// (whose female voices exist only as variants of its voices).
std::span<const LinuxVoice> curatedLinuxVoices();

const LinuxVoice* linuxVoiceWithIdentifier(const QString& identifier);

} // namespace kelmora::platform
