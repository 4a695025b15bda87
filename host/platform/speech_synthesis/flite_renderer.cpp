#include "host/platform/speech_synthesis/flite_renderer.h"

#include <QLoggingCategory>
#include <QTextBoundaryFinder>

#include <dlfcn.h>
#include <flite/flite.h>

#include <algorithm>
#include <cmath>

namespace kelmora::platform {

namespace {

// Where each word begins, in seconds: the end of the segment before its first segment.
float wordStart(const cst_item* word)
{
    return ffeature_float(word, "R:SylStructure.daughter1.daughter1.R:Segment.p.end");
}

// The words of the rendering with the text they came from, found in order in the text. A word
// the engine made up (a number read out) names its whole token.
std::vector<RenderedWord> wordsOf(cst_utterance* utterance, const QString& text, int sampleRate)
{
    std::vector<RenderedWord> words;
    qsizetype cursor = 0;
    const cst_item* lastToken = nullptr;
    for (const cst_item* word = relation_head(utt_relation(utterance, "Word")); word; word = item_next(word)) {
        const cst_item* token = item_parent(item_as(word, "Token"));
        if (!token || token == lastToken)
            continue;
        lastToken = token;
        const QString tokenText = QString::fromUtf8(item_feat_string(token, "name"));
        const qsizetype found = tokenText.isEmpty() ? -1 : text.indexOf(tokenText, cursor, Qt::CaseInsensitive);
        if (found < 0)
            continue;
        cursor = found + tokenText.size();
        const float start = std::max(wordStart(word), 0.0F);
        words.push_back(RenderedWord{.sampleOffset = qint64(std::lround(double(start) * sampleRate)),
                                     .range = SpeechTextRange{found, tokenText.size()}});
    }
    return words;
}

Q_LOGGING_CATEGORY(fliteLog, "kelmora.host.flite")

// A voice's library (a few megabytes, most of it relocated data) and its registration function.
struct VoiceLibrary {
    std::string_view name;
    const char* library;
    const char* registerFunction;
};

const VoiceLibrary* voiceLibrary(std::string_view name)
{
    static constexpr VoiceLibrary voices[] = {
        {"slt", "libflite_cmu_us_slt.so.1", "register_cmu_us_slt"},
        {"rms", "libflite_cmu_us_rms.so.1", "register_cmu_us_rms"},
        {"awb", "libflite_cmu_us_awb.so.1", "register_cmu_us_awb"},
    };
    const auto found = std::find_if(std::begin(voices), std::end(voices),
                                    [name](const VoiceLibrary& voice) { return voice.name == name; });
    return found == std::end(voices) ? nullptr : found;
}

// Loads the voice's library, kept for the rest of the process, and registers the voice; nothing
// when the library or its function is missing.
cst_voice* registeredVoice(const VoiceLibrary& voice)
{
    void* library = dlopen(voice.library, RTLD_NOW | RTLD_LOCAL);
    void* registerFunction = library ? dlsym(library, voice.registerFunction) : nullptr;
    if (!registerFunction) {
        qCWarning(fliteLog).noquote() << "The flite voice could not be loaded:" << dlerror();
        return nullptr;
    }
    using Register = cst_voice* (*)(const char* voxdir);
    return reinterpret_cast<Register>(registerFunction)(nullptr);
}

} // namespace

cst_voice* FliteRenderer::voiceNamed(const std::string& name)
{
    if (!initialised_) {
        initialised_ = true;
        flite_init();
    }
    if (const auto found = voices_.find(name); found != voices_.end())
        return found->second;
    const VoiceLibrary* library = voiceLibrary(name);
    cst_voice* voice = library ? registeredVoice(*library) : nullptr;
    voices_[name] = voice;
    return voice;
}

bool FliteRenderer::hasVoice(const char* engineVoice) const
{
    return voiceLibrary(engineVoice) != nullptr;
}

bool FliteRenderer::render(const char* engineVoice, const QString& text, float volume,
                           const RenderedChunkHandler& onChunk)
{
    cst_voice* voice = voiceNamed(engineVoice);
    if (!voice)
        return false;
    // A sentence at a time, so that a long text starts as soon as its first sentence is ready.
    const float gain = std::clamp(volume, 0.0F, 1.0F);
    qint64 samplesBefore = 0;
    QTextBoundaryFinder sentences(QTextBoundaryFinder::Sentence, text);
    qsizetype sentenceStart = 0;
    while (sentenceStart < text.size()) {
        qsizetype sentenceEnd = sentences.toNextBoundary();
        if (sentenceEnd <= sentenceStart)
            sentenceEnd = text.size();
        const QString sentence = text.mid(sentenceStart, sentenceEnd - sentenceStart);
        const QByteArray bytes = sentence.toUtf8();
        cst_utterance* utterance = flite_synth_text(bytes.constData(), voice);
        if (!utterance)
            return false;
        const cst_wave* wave = utt_wave(utterance);
        RenderedChunk chunk;
        chunk.sampleRate = wave ? wave->sample_rate : 16000;
        if (wave && wave->num_samples > 0) {
            chunk.samples.reserve(std::size_t(wave->num_samples));
            for (int index = 0; index < wave->num_samples; ++index)
                chunk.samples.push_back(std::int16_t(std::lround(float(wave->samples[index]) * gain)));
        }
        chunk.words = wordsOf(utterance, sentence, chunk.sampleRate);
        delete_utterance(utterance);
        for (RenderedWord& word : chunk.words) {
            word.sampleOffset += samplesBefore;
            word.range.location += sentenceStart;
        }
        samplesBefore += qint64(chunk.samples.size());
        if (!onChunk(std::move(chunk)))
            return true;
        sentenceStart = sentenceEnd;
    }
    return true;
}

} // namespace kelmora::platform
