/*
 * Runs one replay at a time: a run cancels its predecessor, starts a recogniser task, feeds it all
 * the buffers and then starts the ceiling timer. The first final report, error or expiry goes
 * through end(), which stops the other sources and calls the completion. cancel() drops the
 * completion without calling it. Token checks turn away callbacks that belong to an earlier run.
 */
#include "host/speech_recognition/recognizer_speech_attempt_runner.h"

#include "host/platform/audio_capture/audio_capture.h"

namespace kelmora::host {

using namespace std::chrono_literals;

std::chrono::milliseconds RecognizerSpeechAttemptRunner::defaultCeiling(std::chrono::milliseconds audioDuration)
{
    // Audio of 1.2 s may take 3 s, audio of 20 s may take 20 s.
    return std::max(audioDuration, std::chrono::milliseconds(3s));
}

RecognizerSpeechAttemptRunner::RecognizerSpeechAttemptRunner(Dictation dictation)
    : RecognizerSpeechAttemptRunner(std::move(dictation), &defaultCeiling)
{
}

// The timer takes its clock from the member, since the parameter has been moved from; `dictation_`
// must therefore stay declared before `ceilingTimer_`.
RecognizerSpeechAttemptRunner::RecognizerSpeechAttemptRunner(Dictation dictation, Ceiling ceiling)
    : dictation_(std::move(dictation))
    , ceiling_(std::move(ceiling))
    , ceilingTimer_(dictation_.clock)
{
}

RecognizerSpeechAttemptRunner::~RecognizerSpeechAttemptRunner()
{
    cancel();
}

void RecognizerSpeechAttemptRunner::run(qint64 /*attempt*/, std::vector<RecordedAudioBuffer::Buffer> buffers,
                                        Completion completion)
{
    cancel();
    // cancel() has raised the token already, so the first run goes from 0 to 2; what matters is
    // that no two runs share a value.
    const qint64 token = ++token_;
    completion_ = std::move(completion);
    QString latestText;
    // `latestText` lives in the mutable callback and carries text from one report to the next: a
    // partial "open the door" followed by a final report without text still gives "open the door".
    task_ = dictation_.recognizer->startTask(
        dictation_.locale, [this, token, latestText](const platform::SpeechRecognitionReport& report) mutable {
            if (token != token_ || !completion_)
                return;
            if (report.text)
                latestText = *report.text;
            // An error wins over a final flag in the same report, and the text heard so far is
            // then dropped.
            if (report.error)
                end(*report.error);
            else if (report.isFinal)
                end(RecognizedTranscript{.text = latestText});
        });
    qint64 frames = 0;
    for (const RecordedAudioBuffer::Buffer& buffer : buffers) {
        task_->append(*buffer);
        frames += qint64(buffer->size());
    }
    task_->endAudio();
    // Multiplying first keeps the milliseconds: at 16000 frames a second, 40000 frames give 2500
    // ms.
    const std::chrono::milliseconds duration(frames * 1000 / platform::AudioCapture::sampleRate);
    ceilingTimer_.startOnce(ceiling_(duration), [this, token] {
        if (token == token_ && completion_)
            end(platform::NativeError{.domain = ceilingErrorDomain, .code = ceilingErrorCode});
    });
}

void RecognizerSpeechAttemptRunner::end(const SpeechRecognitionAttemptOutcome& outcome)
{
    ceilingTimer_.stop();
    if (const std::shared_ptr<platform::SpeechRecognitionTask> task = std::exchange(task_, nullptr))
        task->cancel();
    // Taken out of the member before the call, and called last, because the completion may start
    // the next run, whose own completion and task must not be cleared here.
    const Completion completion = std::exchange(completion_, nullptr);
    completion(outcome);
}

void RecognizerSpeechAttemptRunner::cancel()
{
    // Raised before the task is cancelled, so a report caused by the cancelling is already out of
    // date.
    ++token_;
    completion_ = nullptr;
    ceilingTimer_.stop();
    if (const std::shared_ptr<platform::SpeechRecognitionTask> task = std::exchange(task_, nullptr))
        task->cancel();
}

} // namespace kelmora::host
