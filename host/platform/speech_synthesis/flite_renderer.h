#pragma once

#include "host/platform/speech_synthesis/speech_rendering.h"

#include <map>
#include <string>

struct cst_voice_struct;

namespace kelmora::platform {

// flite with the voices Debian ships (US female "slt", US male "rms", Scottish male "awb").
// It renders an utterance whole; the word events come from the utterance's word timings. Use
// it on one thread only.
class FliteRenderer {
public:
    FliteRenderer() = default;
    FliteRenderer(const FliteRenderer&) = delete;
    FliteRenderer& operator=(const FliteRenderer&) = delete;

    // The voices are the Debian package's libraries: one is there when it is named, and its library
    // is loaded and the voice registered (a few megabytes of its data read in) only when it first
    // speaks.
    bool hasVoice(const char* engineVoice) const;
    bool render(const char* engineVoice, const QString& text, float volume, const RenderedChunkHandler& onChunk);

private:
    cst_voice_struct* voiceNamed(const std::string& name);

    bool initialised_ = false;
    std::map<std::string, cst_voice_struct*> voices_;
};

} // namespace kelmora::platform
