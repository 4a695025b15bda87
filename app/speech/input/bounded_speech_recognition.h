#pragma once

#include "app/channels/contracts/external_capability_failure.h"
#include "app/channels/contracts/speech_recognition.h"
#include "app/speech/input/speech_recognition_limits.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace kelmora {

class Clock;
class SpeechRecognitionFailureDiagnosticStore;

// Puts every recognition step under a deadline. A step that misses it fails with a
// SpeechRecognitionTimeout, after the time-out was written to the failure diagnostics and,
// for a start or a stop, the host session was released (a cancel bounded by the cancel limit,
// not awaited). A step that answers after its deadline is ignored; a start confirmed that late
// is released once more unless a newer start has begun. The host's replayed attempts of a stop
// are written to the diagnostics too. Diagnostic writes are best effort.
//
// One instance lives for the process; it may be destroyed while steps are still under way,
// which then neither record nor release anything. UI thread only.
class BoundedSpeechRecognition {
public:
    struct Dependencies {
        SpeechRecognition& recognition;
        SpeechRecognitionFailureDiagnosticStore& diagnostics;
        Clock& clock;
        SpeechRecognitionLimits limits = speechRecognitionLimits;
    };

    explicit BoundedSpeechRecognition(Dependencies dependencies);
    ~BoundedSpeechRecognition();
    BoundedSpeechRecognition(const BoundedSpeechRecognition&) = delete;
    BoundedSpeechRecognition& operator=(const BoundedSpeechRecognition&) = delete;

    // Under the start limit, reason "recognizer_start".
    QCoro::Task<void> start(EnglishDialect dialect);
    // Under finalizationFor(the time since the last start), reason "recognizer_stop".
    QCoro::Task<SpeechRecognitionResult> stop();
    // Under the cancel limit, reason "recognizer_cancel"; its time-out is only recorded.
    QCoro::Task<void> cancel();
    // Writes a time-out of a step made elsewhere (the tutor's hand-off) with stage "start".
    QCoro::Task<void> recordTimeout(SpeechRecognitionTimeout timeout);

    // The adapter, whose signals carry the live snapshots.
    SpeechRecognition& snapshots() const;
    const SpeechRecognitionLimits& limits() const;

    // Shared with the steps under way, which may outlive this object.
    struct State;

private:
    std::shared_ptr<State> state_;
};

} // namespace kelmora
