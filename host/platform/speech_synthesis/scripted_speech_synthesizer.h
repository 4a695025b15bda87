#pragma once

#include "host/platform/speech_synthesis/speech_synthesizing.h"

#include <vector>

namespace kelmora::platform {

// A synthesizer under a test's control: records what it was asked, answers stops as told and
// sends the notifications the test gives it.
class ScriptedSpeechSynthesizer final : public SpeechSynthesizing {
public:
    // What a stop request does.
    enum class StopAnswer {
        cancels, // accepts and reports the cancel at once (as the engines do)
        acceptsSilently, // accepts and reports nothing
        refuses,
    };

    struct Rendering {
        SpeechUtterancePointer utterance;
        std::function<void(const SpeechAudioBuffer&)> onBuffer;
    };

    SpeechSynthesizerDelegate* delegate() const override { return delegate_; }
    void setDelegate(SpeechSynthesizerDelegate* delegate) override { delegate_ = delegate; }
    bool isSpeaking() const override { return speaking_; }
    void speak(SpeechUtterancePointer utterance) override;
    bool stopSpeaking(SpeechBoundary boundary) override;
    void write(SpeechUtterancePointer utterance, std::function<void(const SpeechAudioBuffer&)> onBuffer) override;

    void setStopAnswer(StopAnswer answer) { stopAnswer_ = answer; }
    void setSpeaking(bool speaking) { speaking_ = speaking; }

    // The notifications, sent to the delegate as the engine would.
    void start(const SpeechUtterancePointer& utterance);
    void speakWord(const SpeechUtterancePointer& utterance, SpeechTextRange range);
    void finish(const SpeechUtterancePointer& utterance);
    void cancel(const SpeechUtterancePointer& utterance);

    const std::vector<SpeechUtterancePointer>& spoken() const { return spoken_; }
    SpeechUtterancePointer lastSpoken() const { return spoken_.empty() ? nullptr : spoken_.back(); }
    const std::vector<SpeechBoundary>& stopRequests() const { return stopRequests_; }
    std::vector<Rendering>& renderings() { return renderings_; }

private:
    SpeechSynthesizerDelegate* delegate_ = nullptr;
    bool speaking_ = false;
    StopAnswer stopAnswer_ = StopAnswer::cancels;
    std::vector<SpeechUtterancePointer> spoken_;
    std::vector<SpeechBoundary> stopRequests_;
    std::vector<Rendering> renderings_;
};

// Makes scripted synthesizers and keeps each one it made, in order, for the test to drive.
class ScriptedSpeechSynthesizers {
public:
    SpeechSynthesizerFactory factory() const;
    const std::vector<std::shared_ptr<ScriptedSpeechSynthesizer>>& made() const { return *made_; }
    ScriptedSpeechSynthesizer& latest() const { return *made_->back(); }
    // Applies to synthesizers made from now on.
    void setStopAnswer(ScriptedSpeechSynthesizer::StopAnswer answer) { *stopAnswer_ = answer; }

private:
    std::shared_ptr<std::vector<std::shared_ptr<ScriptedSpeechSynthesizer>>> made_
        = std::make_shared<std::vector<std::shared_ptr<ScriptedSpeechSynthesizer>>>();
    std::shared_ptr<ScriptedSpeechSynthesizer::StopAnswer> stopAnswer_
        = std::make_shared<ScriptedSpeechSynthesizer::StopAnswer>(ScriptedSpeechSynthesizer::StopAnswer::cancels);
};

} // namespace kelmora::platform
