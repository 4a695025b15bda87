/*
 * Keeps the fixed table of offered voices and gives it out whole or by identifier. The table is
 * built on first use and never changed afterwards, so the spans and pointers handed out stay valid
 * until the program's statics are destroyed. It says nothing about what is installed: a voice is
 * found here even when its engine is absent.
 */
#include "host/platform/voice_catalog/linux_voices.h"

#include <algorithm>
#include <array>

namespace kelmora::platform {

namespace {

// The strings for the catalogue are copied into QStrings, but `engineVoice` is kept as a bare
// pointer, so it must be a literal or live as long as the table.
LinuxVoice voice(const char* identifier, const char* name, const char* language, InstalledVoiceGender gender,
                 SpeechEngine engine, const char* engineVoice)
{
    // The quality follows from the engine alone: "flite.cmu_us_slt" is enhanced,
    // "espeak-ng.en-us.male" is standard, and no row is premium.
    const InstalledVoiceQuality quality
        = engine == SpeechEngine::flite ? InstalledVoiceQuality::enhanced : InstalledVoiceQuality::standard;
    return LinuxVoice{
        .voice = InstalledVoice{QString::fromLatin1(identifier), QString::fromLatin1(name),
                                QString::fromLatin1(language), gender, quality},
        .engine = engine,
        .engineVoice = engineVoice,
    };
}

// The array size is written out and must change with the rows. Too many rows do not compile; too
// few leave default entries with empty identifiers at the end.
const std::array<LinuxVoice, 11>& table()
{
    using enum InstalledVoiceGender;
    // Row order is the order callers see. Identifiers must be unique, since a lookup stops at the
    // first match, while language and gender may repeat: Grace and Rose are both female en-GB
    // voices.
    static const std::array<LinuxVoice, 11> voices{
        voice("flite.cmu_us_slt", "Sally", "en-US", female, SpeechEngine::flite, "slt"),
        voice("flite.cmu_us_rms", "Richard", "en-US", male, SpeechEngine::flite, "rms"),
        voice("flite.cmu_us_awb", "Alan", "en-scotland", male, SpeechEngine::flite, "awb"),
        voice("espeak-ng.en-us.female", "Emma", "en-US", female, SpeechEngine::espeakNg, "en-us+f3"),
        voice("espeak-ng.en-us.male", "Ethan", "en-US", male, SpeechEngine::espeakNg, "en-us"),
        voice("espeak-ng.en-gb.female", "Grace", "en-GB", female, SpeechEngine::espeakNg, "en+f3"),
        voice("espeak-ng.en-gb.male", "George", "en-GB", male, SpeechEngine::espeakNg, "en"),
        voice("espeak-ng.en-gb-x-rp.female", "Rose", "en-GB", female, SpeechEngine::espeakNg, "en-gb-x-rp+f2"),
        voice("espeak-ng.en-gb-x-rp.male", "Robert", "en-GB", male, SpeechEngine::espeakNg, "en-gb-x-rp"),
        voice("espeak-ng.en-gb-scotland.female", "Isla", "en-scotland", female, SpeechEngine::espeakNg,
              "en-gb-scotland+f3"),
        voice("espeak-ng.en-gb-scotland.male", "Angus", "en-scotland", male, SpeechEngine::espeakNg, "en-gb-scotland"),
    };
    return voices;
}

} // namespace

std::span<const LinuxVoice> curatedLinuxVoices()
{
    return table();
}

const LinuxVoice* linuxVoiceWithIdentifier(const QString& identifier)
{
    const auto& voices = table();
    const auto found = std::find_if(voices.begin(), voices.end(), [&](const LinuxVoice& candidate) {
        return candidate.voice.identifier == identifier;
    });
    // Points into the static table, so the caller must not delete it; null for an unknown
    // identifier.
    return found == voices.end() ? nullptr : &*found;
}

} // namespace kelmora::platform
