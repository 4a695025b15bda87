/*
 * Gives scripted outcomes for speech attempts without looking at the audio. Each run queues its
 * outcome to the event loop, and the token it took decides on arrival whether that outcome still
 * counts.
 */
#include "host/e2e_setup_boundary/controlled_speech_attempt_runner.h"

#include "base/detached_task.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace kelmora::host {

ControlledSpeechAttemptRunner::ControlledSpeechAttemptRunner(qint64 failures, QString transcript)
    : failures_(failures)
    , transcript_(std::move(transcript))
{
}

void ControlledSpeechAttemptRunner::run(qint64 attempt, std::vector<RecordedAudioBuffer::Buffer>, Completion completion)
{
    const qint64 token = ++token_;
    const std::weak_ptr<ControlledSpeechAttemptRunner> runner = weak_from_this();
    auto deliver = [runner, token, attempt, completion = std::move(completion)] {
        runGuarded(QStringLiteral("controlled_speech_attempt_runner.deliver"), [&] {
            const std::shared_ptr<ControlledSpeechAttemptRunner> self = runner.lock();
            // A later run or cancel has moved the token on, so this outcome belongs to an
            // abandoned attempt.
            if (!self || self->token_ != token)
                return;
            // With one failure configured, attempt 1 gets the error and attempt 2 the transcript.
            if (attempt > self->failures_)
                completion(RecognizedTranscript{.text = self->transcript_});
            else
                completion(platform::NativeError{.domain = failureDomain, .code = failureCode});
        });
    };
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(deliver), Qt::QueuedConnection);
}

void ControlledSpeechAttemptRunner::cancel()
{
    ++token_;
}

} // namespace kelmora::host
