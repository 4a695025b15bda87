/*
 * Stores requests in vectors and tells the delegate something only when a notification method is
 * called, by the caller or by a cancelling stop. speak() just marks and stores the utterance, so
 * it stays speaking until finish(), cancel() or setSpeaking() changes that. The factory records
 * each synthesizer it makes in a shared list.
 */
#include "host/platform/speech_synthesis/scripted_speech_synthesizer.h"

namespace kelmora::platform {

void ScriptedSpeechSynthesizer::speak(SpeechUtterancePointer utterance)
{
    speaking_ = true;
    spoken_.push_back(std::move(utterance));
}

bool ScriptedSpeechSynthesizer::stopSpeaking(SpeechBoundary boundary)
{
    stopRequests_.push_back(boundary);
    switch (stopAnswer_) {
    case StopAnswer::refuses:
        return false;
    case StopAnswer::acceptsSilently:
        return true;
    case StopAnswer::cancels:
        // Only the newest utterance is cancelled, and the delegate hears of it before this call
        // returns.
        if (speaking_ && !spoken_.empty())
            cancel(spoken_.back());
        return true;
    }
    return true;
}

void ScriptedSpeechSynthesizer::write(SpeechUtterancePointer utterance,
                                      std::function<void(const SpeechAudioBuffer&)> onBuffer)
{
    renderings_.push_back(Rendering{std::move(utterance), std::move(onBuffer)});
}

void ScriptedSpeechSynthesizer::start(const SpeechUtterancePointer& utterance)
{
    if (delegate_)
        delegate_->didStart(utterance);
}

void ScriptedSpeechSynthesizer::speakWord(const SpeechUtterancePointer& utterance, SpeechTextRange range)
{
    if (delegate_)
        delegate_->willSpeakRange(utterance, range);
}

void ScriptedSpeechSynthesizer::finish(const SpeechUtterancePointer& utterance)
{
    // Cleared before the notification, so a speak() made from the callback is not undone.
    speaking_ = false;
    if (delegate_)
        delegate_->didFinish(utterance);
}

void ScriptedSpeechSynthesizer::cancel(const SpeechUtterancePointer& utterance)
{
    speaking_ = false;
    if (delegate_)
        delegate_->didCancel(utterance);
}

SpeechSynthesizerFactory ScriptedSpeechSynthesizers::factory() const
{
    // Captures the shared pointers, not this object, so the factory outlives it and still sees
    // later changes to the stop answer.
    return [made = made_, stopAnswer = stopAnswer_] {
        auto synthesizer = std::make_shared<ScriptedSpeechSynthesizer>();
        synthesizer->setStopAnswer(*stopAnswer);
        made->push_back(synthesizer);
        return std::static_pointer_cast<SpeechSynthesizing>(synthesizer);
    };
}

} // namespace kelmora::platform
