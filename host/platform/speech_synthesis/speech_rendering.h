#pragma once

#include "host/platform/speech_synthesis/speech_synthesizing.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace kelmora::platform {

// A word the engine is about to speak, at its first sample from the start of the rendering.
struct RenderedWord {
    qint64 sampleOffset = 0;
    SpeechTextRange range;
};

// A piece of one rendering, in the order the engine made it.
struct RenderedChunk {
    int sampleRate = 0;
    std::vector<std::int16_t> samples;
    std::vector<RenderedWord> words;
};

// Takes each chunk as it is made; false stops the rendering.
using RenderedChunkHandler = std::function<bool(RenderedChunk&& chunk)>;

// UTF-16 offsets of the text's code points, with the text's length at the end, so that
// engines that count code points can name UTF-16 ranges.
std::vector<qsizetype> utf16OffsetsOfCodePoints(const QString& text);

} // namespace kelmora::platform
