#pragma once

#include "host/platform/voice_catalog/installed_voice.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace kelmora::platform {

// What one utterance says and how. Utterances are told apart by identity: the same utterance
// is the same object.
struct SpeechUtterance {
    QString text;
    InstalledVoice voice;
    float volume = 1.0F;
    std::chrono::milliseconds preUtteranceDelay{0};
    std::chrono::milliseconds postUtteranceDelay{0};
};

using SpeechUtterancePointer = std::shared_ptr<const SpeechUtterance>;

// A part of the text, in UTF-16 units.
struct SpeechTextRange {
    qsizetype location = 0;
    qsizetype length = 0;
};

// Rendered audio: mono signed 16-bit samples. The last buffer of a rendering has no samples.
struct SpeechAudioBuffer {
    int sampleRate = 0;
    std::vector<std::int16_t> samples;
};

// The receiver of a synthesizer's notifications, each naming its utterance. They arrive on the
// UI thread.
class SpeechSynthesizerDelegate {
public:
    virtual void didStart(const SpeechUtterancePointer& utterance) = 0;
    virtual void willSpeakRange(const SpeechUtterancePointer& utterance, SpeechTextRange range) = 0;
    virtual void didFinish(const SpeechUtterancePointer& utterance) = 0;
    virtual void didCancel(const SpeechUtterancePointer& utterance) = 0;

protected:
    ~SpeechSynthesizerDelegate() = default;
};

enum class SpeechBoundary { immediate, word };

// One speech synthesizer. Used on the UI thread.
class SpeechSynthesizing {
public:
    virtual ~SpeechSynthesizing() = default;

    // The single receiver of the notifications; none (nullptr) stops them.
    virtual SpeechSynthesizerDelegate* delegate() const = 0;
    virtual void setDelegate(SpeechSynthesizerDelegate* delegate) = 0;
    // Producing speech now: from speak() until the end or cancel notification.
    virtual bool isSpeaking() const = 0;
    // Speaks on the audio output.
    virtual void speak(SpeechUtterancePointer utterance) = 0;
    // Stops speaking; false when the synthesizer refused.
    virtual bool stopSpeaking(SpeechBoundary boundary) = 0;
    // Renders into buffers handed to `onBuffer` (on any thread) instead of playing them; the
    // last buffer is empty.
    virtual void write(SpeechUtterancePointer utterance, std::function<void(const SpeechAudioBuffer&)> onBuffer) = 0;
};

using SpeechSynthesizerFactory = std::function<std::shared_ptr<SpeechSynthesizing>()>;

} // namespace kelmora::platform
