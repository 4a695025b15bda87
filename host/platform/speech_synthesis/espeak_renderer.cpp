/*
 * Renders text with espeak-ng into chunks of samples and word positions. A render selects the
 * voice, then runs one synchronous synthesis, during which the engine calls back with pieces of
 * audio; each is converted and handed to the caller's handler, whose false result stops the
 * engine.
 */
#include "host/platform/speech_synthesis/espeak_renderer.h"

#include <espeak-ng/speak_lib.h>

#include <string>

namespace kelmora::platform {

namespace {

constexpr int chunkMilliseconds = 50;

// What the engine's callback needs of one rendering.
struct Rendering {
    int sampleRate = 0;
    const std::vector<qsizetype>* utf16Offsets = nullptr;
    const RenderedChunkHandler* onChunk = nullptr;
    bool stopped = false;
};

// Converts a word's place from code points to UTF-16 units, clamped to the table, which must not
// be empty. With offsets 0, 1, 3, 4, position 2 and length 1 give entries 1 and 2, so location 1
// and length 2.
SpeechTextRange rangeOf(const espeak_EVENT& event, const std::vector<qsizetype>& offsets)
{
    // text_position counts code points from 1.
    const auto last = qsizetype(offsets.size()) - 1;
    const qsizetype first = std::clamp<qsizetype>(event.text_position - 1, 0, last);
    const qsizetype end = std::clamp<qsizetype>(first + std::max(event.length, 0), first, last);
    return SpeechTextRange{.location = offsets[std::size_t(first)],
                           .length = offsets[std::size_t(end)] - offsets[std::size_t(first)]};
}

int onSynthesis(short* samples, int sampleCount, espeak_EVENT* events)
{
    auto* rendering = static_cast<Rendering*>(events->user_data);
    // A return of 1 tells the engine to stop, 0 to go on.
    if (!rendering || rendering->stopped)
        return 1;
    RenderedChunk chunk;
    chunk.sampleRate = rendering->sampleRate;
    if (samples && sampleCount > 0)
        chunk.samples.assign(samples, samples + sampleCount);
    for (const espeak_EVENT* event = events; event->type != espeakEVENT_LIST_TERMINATED; ++event) {
        if (event->type == espeakEVENT_WORD)
            chunk.words.push_back(
                RenderedWord{.sampleOffset = qint64(event->audio_position) * rendering->sampleRate / 1000,
                             .range = rangeOf(*event, *rendering->utf16Offsets)});
    }
    if (chunk.samples.empty() && chunk.words.empty())
        return 0;
    if (!(*rendering->onChunk)(std::move(chunk)))
        rendering->stopped = true;
    return rendering->stopped ? 1 : 0;
}

} // namespace

// The engine's state belongs to the process: it is set up once and never torn down, since
// espeak-ng does not start again cleanly after espeak_Terminate.
std::optional<int> EspeakRenderer::processEngineSampleRate()
{
    // A failed setup is remembered as well, so the engine is initialised at most once per process.
    static const std::optional<int> sampleRate = []() -> std::optional<int> {
        const int rate
            = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, chunkMilliseconds, nullptr, espeakINITIALIZE_DONT_EXIT);
        if (rate <= 0)
            return std::nullopt;
        espeak_SetSynthCallback(onSynthesis);
        return rate;
    }();
    return sampleRate;
}

bool EspeakRenderer::isAvailable()
{
    if (!sampleRate_)
        sampleRate_ = processEngineSampleRate();
    return sampleRate_.has_value();
}

bool EspeakRenderer::hasVoice(const char* engineVoice)
{
    // Asking also selects the voice in the engine, and render() relies on that.
    return isAvailable() && espeak_SetVoiceByName(engineVoice) == EE_OK;
}

bool EspeakRenderer::render(const char* engineVoice, const QString& text, float volume,
                            const RenderedChunkHandler& onChunk)
{
    if (!hasVoice(engineVoice))
        return false;
    // The engine takes a percentage: 0.5 becomes 50, and anything above 2.0 becomes 200.
    espeak_SetParameter(espeakVOLUME, int(std::clamp(volume, 0.0F, 2.0F) * 100), 0);
    const std::vector<qsizetype> offsets = utf16OffsetsOfCodePoints(text);
    // Holds pointers to locals, which is sound because synchronous synthesis makes its callbacks
    // before espeak_Synth returns.
    Rendering rendering{.sampleRate = *sampleRate_, .utf16Offsets = &offsets, .onChunk = &onChunk};
    const std::wstring wide = text.toStdWString();
    // The size is in bytes and includes the terminator: "hello" is 6 characters, 24 bytes with
    // Linux's 4-byte wchar_t.
    const espeak_ERROR result = espeak_Synth(wide.c_str(), (wide.size() + 1) * sizeof(wchar_t), 0, POS_CHARACTER, 0,
                                             espeakCHARS_WCHAR, nullptr, &rendering);
    return result == EE_OK;
}

} // namespace kelmora::platform
