#pragma once

#include "app/channels/capture_lifecycle.h"
#include "app/channels/contracts/speech_recognition.h"
#include "engine/event_channel.h"
#include "engine/method_channel.h"

namespace kelmora {

// Dictation over kelmora/speech_recognition and its updates stream. Each update becomes the
// latest snapshot, its reading slid on by the update's level; a malformed update is a
// snapshotFailed with a FormatError and leaves the snapshot as it was.
class HostSpeechRecognitionAdapter final : public SpeechRecognition {
    Q_OBJECT
public:
    explicit HostSpeechRecognitionAdapter(engine::Messenger& messenger, QObject* parent = nullptr);
    ~HostSpeechRecognitionAdapter() override;

    // "Speech recognition is already active." while recognising; the host's refusal as its
    // ExternalCapabilityFailure, after the capture was cleaned up.
    QCoro::Task<void> start(EnglishDialect dialect) override;
    // "Speech recognition is not active." when not recognising. A host error whose details carry
    // an integer "attempt" is a SpeechRecognitionAttemptFailure; a malformed answer a FormatError.
    QCoro::Task<SpeechRecognitionResult> stop() override;
    // Completes at once without a host call when not recognising.
    QCoro::Task<void> cancel() override;

    bool isActive() const noexcept { return capture_.isActive(); }

    // The replayed attempts a host value lists; elements that are not {attempt: integer,
    // code: text} are skipped.
    static QList<SpeechRecognitionAttemptRecord> attemptRecordsOf(const engine::ChannelValue& value);

private:
    void receive(const engine::ChannelValue& event);
    SpeechRecognitionResult resultOf(const engine::ChannelValue& answer) const;

    engine::MethodChannel methods_;
    engine::EventChannel updates_;
    SpeechRecognitionSnapshot latest_;
    CaptureLifecycle capture_;
};

} // namespace kelmora
