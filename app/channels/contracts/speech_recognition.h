#pragma once

#include "app/channels/contracts/microphone_reading.h"
#include "app/channels/contracts/speech_recognition_attempt_record.h"
#include "app/core/model/domain_enumerations.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <exception>

namespace kelmora {

// One live update while recognising.
struct SpeechRecognitionSnapshot {
    QString transcript{}; // trimmed partial text
    std::chrono::milliseconds elapsed{0};
    MicrophoneReading reading = MicrophoneReading::silent();
};

// What a recognition stop returns.
struct SpeechRecognitionResult {
    QString transcript{}; // trimmed, may be empty
    // The last snapshot's levels with the larger of its peak and the recording's peak.
    MicrophoneReading reading = MicrophoneReading::silent();
    QList<SpeechRecognitionAttemptRecord> retryAttempts{}; // empty when the host did not replay
};

// Dictation in the host. While recognising, every snapshot is broadcast; a malformed host
// event or a failure of the event stream is broadcast as snapshotFailed instead.
class SpeechRecognition : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QCoro::Task<void> start(EnglishDialect dialect) = 0;
    virtual QCoro::Task<SpeechRecognitionResult> stop() = 0;
    virtual QCoro::Task<void> cancel() = 0;

Q_SIGNALS:
    void snapshotChanged(const kelmora::SpeechRecognitionSnapshot& snapshot);
    void snapshotFailed(std::exception_ptr error);
};

} // namespace kelmora
