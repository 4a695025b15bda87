/*
 * Replays a recording after a failed attempt until one yields a transcript, a failure is not
 * transient or the last attempt fails. failed() schedules replay(), whose outcome leads back to
 * failed() or on to finish(). The attempt number and the finished flag filter out late calls, and
 * since the callbacks hold the coordinator weakly, its owner must keep it alive until the result.
 */
#include "host/speech_recognition/speech_recognition_retry_coordinator.h"

#include "base/detached_task.h"
#include "host/speech_recognition/speech_recognition_retry_policy.h"

namespace kelmora::host {

SpeechRetrySchedule clockRetrySchedule(std::shared_ptr<Clock> clock)
{
    return [clock = std::move(clock)](std::chrono::milliseconds delay,
                                      std::function<void()> action) -> std::function<void()> {
        // The flag is shared by the wait and the returned function. Cancelling does not shorten
        // the wait; it makes the action be skipped when the time is up.
        auto cancelled = std::make_shared<bool>(false);
        auto wait = [clock, delay, action = std::move(action), cancelled]() -> QCoro::Task<void> {
            co_await clock->delay(delay);
            if (!*cancelled)
                action();
        };
        runDetached(std::move(wait), QStringLiteral("speech_recognition_retry.replay"));
        return [cancelled] { *cancelled = true; };
    };
}

std::shared_ptr<SpeechRecognitionRetryCoordinator>
SpeechRecognitionRetryCoordinator::create(std::shared_ptr<SpeechRecognitionAttemptRunning> runner,
                                          std::shared_ptr<RecordedAudioBuffer> audio, SpeechRetrySchedule schedule)
{
    return std::shared_ptr<SpeechRecognitionRetryCoordinator>(
        new SpeechRecognitionRetryCoordinator(std::move(runner), std::move(audio), std::move(schedule)));
}

SpeechRecognitionRetryCoordinator::SpeechRecognitionRetryCoordinator(
    std::shared_ptr<SpeechRecognitionAttemptRunning> runner, std::shared_ptr<RecordedAudioBuffer> audio,
    SpeechRetrySchedule schedule)
    : runner_(std::move(runner))
    , audio_(std::move(audio))
    , schedule_(std::move(schedule))
{
}

void SpeechRecognitionRetryCoordinator::failed(qint64 attempt, const platform::NativeError& error)
{
    if (finished_)
        return;
    const QString code = SpeechRecognitionRetryPolicy::nativeErrorCode(error);
    if (SpeechRecognitionRetryPolicy::isTransient(error) && attempt < lastAttempt) {
        // After a transient failure of attempt 1, the list gains attempt 1 with its code and
        // attempt 2 becomes current.
        retried_.append(engine::ChannelValue{{QStringLiteral("attempt"), attempt}, {QStringLiteral("code"), code}});
        currentAttempt_ = attempt + 1;
        cancelScheduled_ = schedule_(replaySpacing, [coordinator = weak_from_this(), next = attempt + 1] {
            if (const auto self = coordinator.lock())
                self->replay(next);
        });
        return;
    }
    // The ending failure is reported by itself and not in the list: if 1 and 2 fail transiently
    // and 3 does not, the list holds 1 and 2 and the final attempt is 3.
    finish(SpeechRecognitionRetryResult{.failureCode = code, .finalAttempt = attempt});
}

void SpeechRecognitionRetryCoordinator::replay(qint64 attempt)
{
    if (finished_ || attempt != currentAttempt_)
        return;
    // The wait is over, so there is nothing left to cancel.
    cancelScheduled_ = nullptr;
    runner_->run(attempt, audio_->buffers(),
                 [coordinator = weak_from_this(), attempt](const SpeechRecognitionAttemptOutcome& outcome) {
                     const auto self = coordinator.lock();
                     // Once attempt 2 has failed, 3 is current, so a repeated outcome of 2 cannot
                     // schedule another replay.
                     if (!self || self->finished_ || attempt != self->currentAttempt_)
                         return;
                     if (const auto* failure = std::get_if<platform::NativeError>(&outcome))
                         self->failed(attempt, *failure);
                     else
                         self->finish(SpeechRecognitionRetryResult{
                             .transcript = std::get<RecognizedTranscript>(outcome).text, .finalAttempt = attempt});
                 });
}

void SpeechRecognitionRetryCoordinator::finish(SpeechRecognitionRetryResult result)
{
    if (finished_)
        return;
    // Set before the completion runs, because its receiver may call cancel() on this coordinator,
    // which then does nothing.
    finished_ = true;
    audio_->clear();
    // Taking the completion out lets it run once at most and frees what it captured afterwards.
    const Completion completion = std::exchange(completion_, nullptr);
    if (!completion)
        return;
    result.retriedAttempts = retried_;
    completion(result);
}

// Ends the series silently: a waiting replay is disarmed, a running one is abandoned, and the
// completion is dropped uncalled.
void SpeechRecognitionRetryCoordinator::cancel()
{
    if (finished_)
        return;
    finished_ = true;
    if (const std::function<void()> cancelScheduled = std::exchange(cancelScheduled_, nullptr))
        cancelScheduled();
    runner_->cancel();
    audio_->clear();
    completion_ = nullptr;
}

} // namespace kelmora::host
