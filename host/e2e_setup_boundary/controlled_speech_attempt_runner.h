#pragma once

#include "host/speech_recognition/speech_recognition_attempt_running.h"

#include <memory>

namespace kelmora::host {

// The scripted replay runner of automated runs: attempts up to `failures` fail transiently
// (1107), later ones give the transcript; each outcome arrives on a later turn of the event loop.
class ControlledSpeechAttemptRunner final : public SpeechRecognitionAttemptRunning,
                                            public std::enable_shared_from_this<ControlledSpeechAttemptRunner> {
public:
    static inline const QString failureDomain = QStringLiteral("kAFAssistantErrorDomain");
    static constexpr qint64 failureCode = 1107;

    ControlledSpeechAttemptRunner(qint64 failures, QString transcript);

    void run(qint64 attempt, std::vector<RecordedAudioBuffer::Buffer> buffers, Completion completion) override;
    void cancel() override;

private:
    const qint64 failures_;
    const QString transcript_;
    // Moves on at every run and cancel; a queued outcome of an earlier token is dropped.
    qint64 token_ = 0;
};

} // namespace kelmora::host
