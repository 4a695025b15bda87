#pragma once

#include "host/platform/speech_synthesis/speech_rendering.h"

#include <optional>

namespace kelmora::platform {

// espeak-ng, rendering into memory. The engine is one per process: use it on one thread only
// (the thread of LinuxSpeechEngines, of which one lives at a time).
class EspeakRenderer {
public:
    EspeakRenderer() = default;
    EspeakRenderer(const EspeakRenderer&) = delete;
    EspeakRenderer& operator=(const EspeakRenderer&) = delete;

    // False when the engine or its data is missing.
    bool isAvailable();
    // `engineVoice` is a voice with an optional variant ("en-gb+f3").
    bool hasVoice(const char* engineVoice);
    // Renders in pieces of about 50 ms; false when nothing could be rendered.
    bool render(const char* engineVoice, const QString& text, float volume, const RenderedChunkHandler& onChunk);

private:
    static std::optional<int> processEngineSampleRate();

    std::optional<int> sampleRate_;
};

} // namespace kelmora::platform
