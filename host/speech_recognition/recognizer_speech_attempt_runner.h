#pragma once

#include "base/clock.h"
#include "base/clock_timer.h"
#include "host/platform/speech_recognizer/speech_recognizer.h"
#include "host/speech_recognition/speech_recognition_attempt_running.h"

#include <chrono>
#include <functional>
#include <memory>

namespace kelmora::host {

// Replays recorded audio through a fresh task of the dictation's recogniser: the whole
// recording at once, then the end of audio. A replay that gets no final text within its
// ceiling fails with ("kelmoraRetry", 1), which is not transient and so ends the replays.
class RecognizerSpeechAttemptRunner final : public SpeechRecognitionAttemptRunning {
public:
    static inline const QString ceilingErrorDomain = QStringLiteral("kelmoraRetry");
    static constexpr qint64 ceilingErrorCode = 1;

    // The longest a replay of audio of the given length may take.
    using Ceiling = std::function<std::chrono::milliseconds(std::chrono::milliseconds audioDuration)>;
    // The length of the audio, but at least 3.0 s.
    static std::chrono::milliseconds defaultCeiling(std::chrono::milliseconds audioDuration);

    struct Dictation {
        std::shared_ptr<platform::SpeechRecognizer> recognizer;
        QString locale{};
        std::shared_ptr<Clock> clock;
    };

    explicit RecognizerSpeechAttemptRunner(Dictation dictation);
    RecognizerSpeechAttemptRunner(Dictation dictation, Ceiling ceiling);
    ~RecognizerSpeechAttemptRunner() override;

    void run(qint64 attempt, std::vector<RecordedAudioBuffer::Buffer> buffers, Completion completion) override;
    void cancel() override;

private:
    void end(const SpeechRecognitionAttemptOutcome& outcome);

    const Dictation dictation_;
    const Ceiling ceiling_;
    std::shared_ptr<platform::SpeechRecognitionTask> task_;
    ClockTimer ceilingTimer_;
    // Raised by every run and cancel: reports of an earlier run find it changed.
    qint64 token_ = 0;
    Completion completion_;
};

} // namespace kelmora::host
