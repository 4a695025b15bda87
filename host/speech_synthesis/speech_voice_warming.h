#pragma once

#include "host/platform/voice_catalog/installed_voice.h"

#include <functional>

namespace kelmora::host {

// Prepares a voice before it is needed, so that its first utterance starts sooner.
class SpeechVoiceWarming {
public:
    virtual ~SpeechVoiceWarming() = default;
    // Returns at once; `completion` runs later on the UI thread, at most once.
    virtual void warm(const platform::InstalledVoice& voice, std::function<void()> completion) = 0;
};

} // namespace kelmora::host
