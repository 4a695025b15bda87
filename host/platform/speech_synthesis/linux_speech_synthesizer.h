#pragma once

#include "host/platform/speech_synthesis/audio_output.h"
#include "host/platform/speech_synthesis/linux_speech_engines.h"
#include "host/platform/speech_synthesis/speech_synthesizing.h"

#include <memory>

namespace kelmora::platform {

// Speaks with the Linux engines: renders on the engine thread while the first pieces already
// play, and reports start, words, finish and cancel as the output reaches their samples. It
// is speaking from speak() until the finish or cancel notification, pre-utterance delay and
// rendering included. Engine callbacks hold it weakly and come to the UI thread before they
// touch it.
class LinuxSpeechSynthesizer final : public SpeechSynthesizing {
public:
    LinuxSpeechSynthesizer(std::shared_ptr<LinuxSpeechEngines> engines, AudioOutputFactory makeOutput);
    ~LinuxSpeechSynthesizer() override;
    LinuxSpeechSynthesizer(const LinuxSpeechSynthesizer&) = delete;
    LinuxSpeechSynthesizer& operator=(const LinuxSpeechSynthesizer&) = delete;

    SpeechSynthesizerDelegate* delegate() const override;
    void setDelegate(SpeechSynthesizerDelegate* delegate) override;
    bool isSpeaking() const override;
    void speak(SpeechUtterancePointer utterance) override;
    bool stopSpeaking(SpeechBoundary boundary) override;
    void write(SpeechUtterancePointer utterance, std::function<void(const SpeechAudioBuffer&)> onBuffer) override;

private:
    struct State;
    std::shared_ptr<State> state_;
};

// Makes a synthesizer on the shared engines for every call, playing on the default output.
SpeechSynthesizerFactory linuxSpeechSynthesizerFactory(std::shared_ptr<LinuxSpeechEngines> engines);

} // namespace kelmora::platform
