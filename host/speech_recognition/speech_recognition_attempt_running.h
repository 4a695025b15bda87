#pragma once

#include "host/platform/audio_capture/native_error.h"
#include "host/speech_recognition/recorded_audio_buffer.h"

#include <QString>

#include <functional>
#include <variant>
#include <vector>

namespace kelmora::host {

// The final text of a recognition attempt (possibly empty).
struct RecognizedTranscript {
    QString text{};
};

// How one attempt ended: its transcript or the recogniser's failure.
using SpeechRecognitionAttemptOutcome = std::variant<RecognizedTranscript, platform::NativeError>;

// Runs one recognition attempt over recorded audio: attempt 1 is the live dictation, 2 to 4
// are replays.
class SpeechRecognitionAttemptRunning {
public:
    using Completion = std::function<void(const SpeechRecognitionAttemptOutcome& outcome)>;

    virtual ~SpeechRecognitionAttemptRunning() = default;

    // Calls `completion` at most once, on the UI thread, unless the
    // run is cancelled or replaced by the next run.
    virtual void run(qint64 attempt, std::vector<RecordedAudioBuffer::Buffer> buffers, Completion completion) = 0;
    // Abandons the current run; its completion is not called.
    virtual void cancel() = 0;
};

} // namespace kelmora::host
