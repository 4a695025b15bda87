#pragma once

#include <QString>

namespace kelmora::platform {

enum class InstalledVoiceGender { unspecified, male, female };

// The engines' tiers: the plain formant voices, the more natural ones, the best.
enum class InstalledVoiceQuality { standard, enhanced, premium };

// One voice installed on the machine, as the platform describes it.
struct InstalledVoice {
    QString identifier; // stable across runs
    QString name;
    QString language; // a BCP-47 tag, such as "en-US" or "en-scotland"
    InstalledVoiceGender gender = InstalledVoiceGender::unspecified;
    InstalledVoiceQuality quality = InstalledVoiceQuality::standard;

    friend bool operator==(const InstalledVoice&, const InstalledVoice&) = default;
};

} // namespace kelmora::platform
