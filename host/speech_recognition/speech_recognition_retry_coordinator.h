#pragma once

#include "base/clock.h"
#include "engine/channel_value.h"
#include "host/speech_recognition/recorded_audio_buffer.h"
#include "host/speech_recognition/speech_recognition_attempt_running.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace kelmora::host {

// How the replays of one stop ended: the first transcript, or the code of the last failure;
// `retriedAttempts` lists {"attempt", "code"} of each attempt that failed transiently and was
// followed by a replay.
struct SpeechRecognitionRetryResult {
    std::optional<QString> transcript{};
    QString failureCode{};
    qint64 finalAttempt = 1;
    engine::ChannelList retriedAttempts{};
};

// Runs the action once after the delay on the UI thread; the function it returns cancels it
// (later, it does nothing).
using SpeechRetrySchedule
    = std::function<std::function<void()>(std::chrono::milliseconds delay, std::function<void()> action)>;

// The schedule of the product: delays on the clock.
SpeechRetrySchedule clockRetrySchedule(std::shared_ptr<Clock> clock);

// Counts the attempts of one failed stop: after a transient failure of attempt n (n < 4) the
// recording is replayed as attempt n + 1, 2.0 s later; any other outcome ends the replays. At
// most three replays follow the live attempt. UI thread only.
class SpeechRecognitionRetryCoordinator : public std::enable_shared_from_this<SpeechRecognitionRetryCoordinator> {
public:
    static constexpr qint64 lastAttempt = 4;
    static constexpr std::chrono::milliseconds replaySpacing{2000};

    using Completion = std::function<void(const SpeechRecognitionRetryResult& result)>;

    static std::shared_ptr<SpeechRecognitionRetryCoordinator>
    create(std::shared_ptr<SpeechRecognitionAttemptRunning> runner, std::shared_ptr<RecordedAudioBuffer> audio,
           SpeechRetrySchedule schedule);

    void setCompletion(Completion completion) { completion_ = std::move(completion); }
    // The attempt failed with the error: replays, or ends with that failure.
    void failed(qint64 attempt, const platform::NativeError& error);
    // Ends at once without a result: a waiting replay never runs, a running one is abandoned.
    void cancel();

private:
    SpeechRecognitionRetryCoordinator(std::shared_ptr<SpeechRecognitionAttemptRunning> runner,
                                      std::shared_ptr<RecordedAudioBuffer> audio, SpeechRetrySchedule schedule);

    void replay(qint64 attempt);
    void finish(SpeechRecognitionRetryResult result);

    const std::shared_ptr<SpeechRecognitionAttemptRunning> runner_;
    const std::shared_ptr<RecordedAudioBuffer> audio_;
    const SpeechRetrySchedule schedule_;
    std::function<void()> cancelScheduled_;
    engine::ChannelList retried_;
    qint64 currentAttempt_ = 1;
    bool finished_ = false;
    Completion completion_;
};

} // namespace kelmora::host
