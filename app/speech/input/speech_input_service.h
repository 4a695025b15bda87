#pragma once

#include "app/channels/contracts/audio_permission_contracts.h"
#include "app/channels/contracts/speech_recognition.h"
#include "app/speech/input/bounded_speech_recognition.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace kelmora {

class ApplicationStateStore;
class Clock;
class Microphone;
class ProfileSpeechInputSession;
class SpeechInputSetupSession;
class SpeechRecognitionFailureDiagnosticStore;
class SpeechOutputService;

// The one entry to speech input: the bounded recognition, the tutor silenced before recording,
// the permission reads and requests, and the speech input set-up sessions it hands out (their
// owners dispose them; the service keeps no reference). One instance lives for the process.
class SpeechInputService {
public:
    // All must outlive the service and the sessions it hands out.
    struct Dependencies {
        AudioPermissions& permissions;
        Microphone& microphone;
        SpeechRecognition& recognition;
        SpeechOutputService& speechOutput;
        SpeechRecognitionFailureDiagnosticStore& diagnostics;
        Clock& clock;
        SpeechRecognitionLimits limits = speechRecognitionLimits;
    };

    explicit SpeechInputService(Dependencies dependencies);
    ~SpeechInputService();
    SpeechInputService(const SpeechInputService&) = delete;
    SpeechInputService& operator=(const SpeechInputService&) = delete;

    QCoro::Task<void> startRecognition(EnglishDialect dialect);
    QCoro::Task<SpeechRecognitionResult> stopRecognition();
    QCoro::Task<void> cancelRecognition();
    // The adapter, whose signals carry the live snapshots.
    SpeechRecognition& recognitionSnapshots() const;
    BoundedSpeechRecognition& boundedRecognition() noexcept { return recognition_; }

    // Silences the tutor before recording. When the host did not confirm the stop in time (the
    // speech output's stop time-out, the hand-off limit), fails with the "tts_handoff" SpeechRecognitionTimeout after
    // writing it to the failure diagnostics; callers then do not record.
    QCoro::Task<void> interruptTutorSpeech();

    // Asks for the microphone, then for speech recognition (always both, in this order); true
    // only when both are granted.
    QCoro::Task<bool> ensureConversationAuthorized();
    QCoro::Task<AudioPermissionStatus> microphonePermissionStatus();
    QCoro::Task<AudioPermissionStatus> speechRecognitionPermissionStatus();
    QCoro::Task<void> openMicrophoneSettings();
    QCoro::Task<void> openSpeechRecognitionSettings();
    QCoro::Task<void> openDictationSettings();
    QCoro::Task<void> restartApplication();

    // A new set-up session checking the dialect, or the configuration's current dialect when none.
    std::shared_ptr<SpeechInputSetupSession> startSetup(ApplicationStateStore& store,
                                                        std::optional<EnglishDialect> dialect);
    // A new dictation of profile answers, which silences the tutor through this service.
    std::shared_ptr<ProfileSpeechInputSession> startProfileInput();

private:
    AudioPermissions* permissions_;
    Microphone* microphone_;
    SpeechOutputService* speechOutput_;
    SpeechRecognitionFailureDiagnosticStore* diagnostics_;
    BoundedSpeechRecognition recognition_;
};

} // namespace kelmora
